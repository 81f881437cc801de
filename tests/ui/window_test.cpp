// The main window: layout, start-up state, focus cycle, AutoSelect, the two commands from their
// buttons and the error box.
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <optional>
#include <stdexcept>

#include "calc/errors.h"
#include "platform/centring.h"
#include "platform/errors.h"
#include "platform/focus_cycle.h"
#include "platform/last_resort.h"
#include "widget_test_support.h"

using payout::TForm1;
using payout::test::ErrorRecorder;
using payout::test::PressKey;
using payout::test::ShowForm;
namespace platform = payout::platform;
using payout::test::Widget;

namespace {

// Converts between Qt's size and point types and the platform's, so the centring rows can be
// written as QSize and QPoint; all the arithmetic is platform::DesktopCentre's.
QPoint DesktopCentre(QSize desktop, QSize window) {
  const platform::Point at = platform::DesktopCentre({desktop.width(), desktop.height()},
                                                     {window.width(), window.height()});
  return {at.x, at.y};
}

// What a real message box showed while it was open.
struct OpenBox {
  // Stays false when no message box appeared before `show` returned; check it before trusting the
  // other fields.
  bool seen = false;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QString area;  // the scrolling area's text, when the box has one
  // All three rectangles are in global coordinates, so frame and ok can be checked against the
  // screen's available area.
  QRect frame, ok, screen;
};

// Runs `show`, which opens a real message box and returns when it is closed; records the box
// while it is open and closes it with OK.
OpenBox InspectOpenBox(const std::function<void()>& show) {
  OpenBox seen;
  // `show` blocks in the box's own modal loop, and timer events are still delivered there, so this
  // 10 ms poll is what sees the box while it is open.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Ticks before the box exists or is visible do nothing and the poll keeps going.
    if (!box || !box->isVisible()) return;
    // Stopped before anything else, so only the first box found is recorded and closed.
    poll.stop();
    seen.seen = true;
    seen.text = box->text();
    seen.format = box->textFormat();
    if (auto* area = box->findChild<QPlainTextEdit*>()) seen.area = area->toPlainText();
    seen.frame = box->frameGeometry();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    seen.screen = box->screen()->availableGeometry();
    // Clicking OK ends the box's loop, so `show` returns with every field already filled in.
    ok->click();
  });
  poll.start();
  show();
  return seen;
}

}  // namespace

// Each slot builds its own form; the slots with an ErrorRecorder replace the error display for
// their own duration only.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void layout_data();
  void layout();
  void windowSettings();
  void initialState();
  void centring_data();
  void centring();
  void opensCentred();
  void focusCycle_data();
  void focusCycle();
  void cycleSearch();
  void autoSelect();
  void disabledBoxesNeverTakeTheFocus();
  void commandsFromButtonClicks();
  void buttonClickedBySpace();
  void writtenTextShowsFromItsStart();
  void boxesHaveNoLengthLimit();
  void errorBox_data();
  void errorBox();
  void captionAtMost255Bytes();
  void boxesShowPlainText();
  void hugeErrorTextFitsTheScreen();
  void errorBoxCancelsAHalfDoneClick();
  void commandErrorLeavesBoxesAndFocus();
  void errorEscapingAnEventHandler();
  void minimiseAndRestoreKeepTextsAndFocus();
  void closingEndsTheLoopWithZero();
  void sessionEndSignalsEndTheLoopWithZero_data();
  void sessionEndSignalsEndTheLoopWithZero();
  void settingsChangeRereadsTheSeparator();
};

// One row per child control, listed in the order the form creates them; a tab order of -1 means
// the control is not in the focus cycle, as for every label.
void WindowTest::layout_data() {
  QTest::addColumn<int>("creation");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<int>("tabOrder");  // -1: not in the focus cycle
  QTest::addColumn<QString>("accessibleName");
  struct Row {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* text;
    bool enabled;
    int tab_order;
    const char* accessible_name;
  };
  const Row rows[] = {
      {"Label1", "Label", {48, 8, 33, 13}, "胜赔", true, -1, "胜赔"},
      {"Label2", "Label", {104, 8, 33, 13}, "平赔", true, -1, "平赔"},
      {"Label3", "Label", {168, 8, 35, 15}, "负赔", true, -1, "负赔"},
      {"Label4", "Label", {40, 56, 49, 15}, "赔付率", true, -1, "赔付率"},
      {"Label5", "Label", {40, 88, 49, 17}, "新赔付", true, -1, "新赔付"},
      {"Label6", "Label", {40, 112, 33, 13}, "胜赔", true, -1, "胜赔"},
      {"Label7", "Label", {104, 112, 33, 13}, "平赔", true, -1, "平赔"},
      {"Label8", "Label", {168, 112, 35, 15}, "负赔", true, -1, "负赔"},
      {"Label9",
       "Label",
       {8, 160, 241, 17},
       "先输入第一栏的胜平负计算赔付再转换",
       true,
       -1,
       "先输入第一栏的胜平负计算赔付再转换"},
      {"Edit1", "Edit", {40, 24, 46, 21}, "", true, 0, "胜赔"},
      {"Edit2", "Edit", {96, 24, 46, 21}, "", true, 1, "平赔"},
      {"Edit3", "Edit", {160, 24, 46, 21}, "", true, 2, "负赔"},
      {"Edit4", "Edit", {88, 56, 57, 21}, "", false, 3, "赔付率"},
      {"Button1", "Button", {160, 56, 49, 22}, "计算", true, 4, "计算"},
      {"Edit5", "Edit", {88, 88, 57, 21}, "0.895", true, 5, "新赔付"},
      {"Button2", "Button", {160, 88, 49, 22}, "转换", true, 6, "转换"},
      {"Edit6", "Edit", {40, 128, 46, 21}, "", false, 7, "转换后胜赔"},
      {"Edit7", "Edit", {96, 128, 46, 21}, "", false, 8, "转换后平赔"},
      {"Edit8", "Edit", {160, 128, 46, 21}, "", false, 9, "转换后负赔"},
  };
  // The row index becomes the expected position in the form's children, so a row out of order
  // shifts every later expectation.
  int creation = 0;
  for (const Row& row : rows) {
    QTest::newRow(row.name) << creation++ << row.kind << row.geometry << QString::fromUtf8(row.text)
                            << row.enabled << row.tab_order
                            << QString::fromUtf8(row.accessible_name);
  }
}

// The control is looked up by its position among the form's children, and only then is its name
// compared, so both the creation order and the object name are pinned.
void WindowTest::layout() {
  QFETCH(int, creation);
  QFETCH(QString, kind);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);
  QFETCH(bool, enabled);
  QFETCH(int, tabOrder);
  QFETCH(QString, accessibleName);
  TForm1 form;
  const QString name = QString::fromUtf8(QTest::currentDataTag());
  const QObjectList children = Widget(form).children();
  QVERIFY(creation < children.size());
  QWidget* control = qobject_cast<QWidget*>(children[creation]);
  QVERIFY(control);
  QCOMPARE(control->objectName(), name);
  QCOMPARE(control->parentWidget(), &Widget(form));
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(control->isEnabled(), enabled);
  // Every control uses an 11-pixel font in this run.
  QCOMPARE(control->font().pixelSize(), 11);
  if (kind == "Label") {
    auto* label = dynamic_cast<platform::qt::Label*>(control);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // Labels fill their own background, which is what lets Label9's colour in windowSettings show.
    QVERIFY(label->autoFillBackground());
  } else if (kind == "Edit") {
    auto* edit = dynamic_cast<platform::qt::Edit*>(control);
    QVERIFY(edit);
    QCOMPARE(edit->text(), text);
  } else {
    auto* button = dynamic_cast<platform::qt::Button*>(control);
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    QVERIFY(!button->isDefault());
  }
  // A control's index in TabOrderList is its tab order; Edit4 keeps index 3 even though it is
  // disabled, and focusCycle shows that it is skipped when the focus actually moves.
  const std::vector<QWidget*> cycle = Widget(form).TabOrderList();
  const auto at = std::find(cycle.begin(), cycle.end(), control);
  QCOMPARE(at == cycle.end() ? -1 : static_cast<int>(at - cycle.begin()), tabOrder);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  QVERIFY(accessible);
  QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void WindowTest::windowSettings() {
  TForm1 form;
  QCOMPARE(Widget(form).objectName(), QStringLiteral("Form1"));
  QCOMPARE(Widget(form).windowTitle(), QStringLiteral("赔付率工具-ByQuorvel"));
  // 19 children means the 9 labels, 8 edits and 2 buttons of the layout rows and nothing else; any
  // extra child would also shift the creation indices that layout checks.
  QCOMPARE(Widget(form).children().size(), 19);
  // Minimum and maximum both equal the size, so the window cannot be resized, and it has no
  // maximise button.
  QCOMPARE(Widget(form).size(), QSize(259, 199));
  QCOMPARE(Widget(form).minimumSize(), QSize(259, 199));
  QCOMPARE(Widget(form).maximumSize(), QSize(259, 199));
  const Qt::WindowFlags flags = Widget(form).windowFlags();
  QVERIFY(flags & Qt::WindowMinimizeButtonHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QCOMPARE(Widget(form).palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
  // Only Label9 has its own colour; Label8 shares the window's grey.
  QCOMPARE(Widget(form.Label9)->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x80));
  QCOMPARE(Widget(form.Label8)->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
}

void WindowTest::initialState() {
  const auto form = ShowForm();
  // The first focus goes to Edit1, and Edit5 is the only box with text in it at start-up.
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
  for (platform::qt::Edit* edit :
       {Widget(form->Edit1), Widget(form->Edit2), Widget(form->Edit3), Widget(form->Edit4),
        Widget(form->Edit6), Widget(form->Edit7), Widget(form->Edit8)})
    QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
}

void WindowTest::centring_data() {
  QTest::addColumn<QSize>("desktop");
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QPoint>("topLeft");
  // (1024 − 265) / 2 = 379.5 and (768 − 227) / 2 = 270.5; both are truncated toward zero, to 379
  // and 270.
  QTest::newRow("1024x768") << QSize(1024, 768) << QSize(265, 227) << QPoint(379, 270);
  // (800 − 260) / 2 = 270 and (600 − 201) / 2 = 199.5, which becomes 199.
  QTest::newRow("odd differences truncate")
      << QSize(800, 600) << QSize(260, 201) << QPoint(270, 199);
  QTest::newRow("two monitors side by side")
      << QSize(3840, 1080) << QSize(265, 227) << QPoint(1787, 426);
  QTest::newRow("exactly the window") << QSize(265, 227) << QSize(265, 227) << QPoint(0, 0);
  // (200 − 265) / 2 would be −32, but the expected left is 0: the window is never placed off the
  // left or top edge.
  QTest::newRow("narrower: left 0") << QSize(200, 768) << QSize(265, 227) << QPoint(0, 270);
  QTest::newRow("lower: top 0") << QSize(1024, 100) << QSize(265, 227) << QPoint(379, 0);
  QTest::newRow("one pixel narrower: -1/2 truncates to 0")
      << QSize(264, 226) << QSize(265, 227) << QPoint(0, 0);
  QTest::newRow("both smaller") << QSize(100, 50) << QSize(265, 227) << QPoint(0, 0);
}

void WindowTest::centring() {
  QFETCH(QSize, desktop);
  QFETCH(QSize, window);
  QFETCH(QPoint, topLeft);
  QCOMPARE(DesktopCentre(desktop, window), topLeft);
}

void WindowTest::opensCentred() {
  const auto form = ShowForm();
  // The whole virtual desktop is used rather than one screen, together with the frame size
  // including decorations.
  const QSize desktop = Widget(*form).screen()->virtualSize();
  QCOMPARE(Widget(*form).frameGeometry().topLeft(),
           DesktopCentre(desktop, Widget(*form).frameGeometry().size()));
  // Once only: moved by the user, it stays where it was put when shown again.
  Widget(*form).move(3, 4);
  Widget(*form).hide();
  Widget(*form).show();
  QVERIFY(QTest::qWaitForWindowExposed(&Widget(*form)));
  QCOMPARE(Widget(*form).frameGeometry().topLeft(), QPoint(3, 4));
}

void WindowTest::focusCycle_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("to");
  const int none = Qt::NoModifier;
  QTest::newRow("Tab Edit1") << "Edit1" << int(Qt::Key_Tab) << none << "Edit2";
  QTest::newRow("Tab Edit3 skips Edit4") << "Edit3" << int(Qt::Key_Tab) << none << "Button1";
  QTest::newRow("Tab Button1") << "Button1" << int(Qt::Key_Tab) << none << "Edit5";
  QTest::newRow("Tab Edit5") << "Edit5" << int(Qt::Key_Tab) << none << "Button2";
  QTest::newRow("Tab Button2 wraps") << "Button2" << int(Qt::Key_Tab) << none << "Edit1";
  QTest::newRow("Shift+Tab Edit1 wraps")
      << "Edit1" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "Button2";
  QTest::newRow("Shift+Tab Button1 skips Edit4")
      << "Button1" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "Edit3";
  // On a button, Right and Down move forward and Left and Up move back along the same cycle as
  // Tab, including the wrap and the skip over Edit4.
  QTest::newRow("Right Button1") << "Button1" << int(Qt::Key_Right) << none << "Edit5";
  QTest::newRow("Down Button1") << "Button1" << int(Qt::Key_Down) << none << "Edit5";
  QTest::newRow("Left Button1") << "Button1" << int(Qt::Key_Left) << none << "Edit3";
  QTest::newRow("Up Button1") << "Button1" << int(Qt::Key_Up) << none << "Edit3";
  QTest::newRow("Right Button2 wraps") << "Button2" << int(Qt::Key_Right) << none << "Edit1";
  QTest::newRow("Left Button2") << "Button2" << int(Qt::Key_Left) << none << "Edit5";
  // With Alt held, or inside an edit box, an arrow key leaves the focus where it is.
  QTest::newRow("Alt+Right on a button stays")
      << "Button1" << int(Qt::Key_Right) << int(Qt::AltModifier) << "Button1";
  QTest::newRow("Right in a box moves the caret")
      << "Edit5" << int(Qt::Key_Right) << none << "Edit5";
  QTest::newRow("Down in a box") << "Edit1" << int(Qt::Key_Down) << none << "Edit1";
}

void WindowTest::focusCycle() {
  QFETCH(QString, from);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, to);
  const auto form = ShowForm();
  auto* start = Widget(*form).findChild<QWidget*>(from);
  // The start control gets the focus directly, and the check confirms it took it before the key is
  // sent.
  start->setFocus(Qt::OtherFocusReason);
  QCOMPARE(QApplication::focusWidget(), start);
  // PressKey sends the press and the release separately to whichever widget has the focus at that
  // moment.
  PressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QVERIFY(QApplication::focusWidget());
  QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void WindowTest::cycleSearch() {
  using platform::Direction;
  using platform::FindNextInCycle;
  // Builds a predicate that accepts exactly the listed indices.
  const auto only = [](std::initializer_list<int> takers) {
    return [takers](int i) { return std::find(takers.begin(), takers.end(), i) != takers.end(); };
  };
  // With no start, going forward finds the first accepted index (0) and going backward finds the
  // last (1).
  QCOMPARE(FindNextInCycle(4, std::nullopt, Direction::kForward, only({0, 1})), 0);
  QCOMPARE(FindNextInCycle(4, std::nullopt, Direction::kBackward, only({0, 1})), 1);
  // From index 1 going forward, the search wraps past 2 and 3 back to 0.
  QCOMPARE(FindNextInCycle(4, 1, Direction::kForward, only({0})), 0);
  // The start is the last candidate; with none at all the focus stays.
  QCOMPARE(FindNextInCycle(4, 1, Direction::kForward, only({1})), 1);
  QCOMPARE(FindNextInCycle(4, 1, Direction::kBackward, only({})), std::nullopt);
  // With a count of 0 there is no candidate, even though the predicate would accept index 0.
  QCOMPARE(FindNextInCycle(0, std::nullopt, Direction::kForward, only({0})), std::nullopt);
}

// Entering Edit5 from the keyboard selects all of its text, so typing replaces it.
void WindowTest::autoSelect() {
  const auto form = ShowForm();
  Widget(form->Button1)->setFocus(Qt::OtherFocusReason);
  PressKey(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit5));
  QCOMPARE(Widget(form->Edit5)->selectedText(), QStringLiteral("0.895"));
  // Typing "0.9" replaces the selected "0.895" instead of adding to it.
  QTest::keyClicks(Widget(form->Edit5), "0.9");
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.9"));

  // Shift+Tab back into it and an arrow key from a button select too; a click selects nothing.
  Widget(form->Edit5)->setText(QStringLiteral("0.895"));
  Widget(form->Button2)->setFocus(Qt::OtherFocusReason);
  PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(Widget(form->Edit5)->selectedText(), QStringLiteral("0.895"));
  Widget(form->Button2)->setFocus(Qt::OtherFocusReason);
  PressKey(Qt::Key_Left);
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit5));
  QCOMPARE(Widget(form->Edit5)->selectedText(), QStringLiteral("0.895"));
  Widget(form->Button2)->setFocus(Qt::OtherFocusReason);
  // A mouse click gives the box the focus but leaves nothing selected.
  QTest::mouseClick(Widget(form->Edit5), Qt::LeftButton, {}, QPoint(20, 10));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit5));
  QVERIFY(!Widget(form->Edit5)->hasSelectedText());
}

// Clicks on the four disabled boxes leave the focus on Edit1, where it started.
void WindowTest::disabledBoxesNeverTakeTheFocus() {
  const auto form = ShowForm();
  for (platform::qt::Edit* edit :
       {Widget(form->Edit4), Widget(form->Edit6), Widget(form->Edit7), Widget(form->Edit8)}) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
  }
  QStringList visited;
  // Seven Tabs starting from Edit1 pass every enabled control once and wrap back round to Edit1
  // and Edit2.
  for (int i = 0; i < 7; ++i) {
    PressKey(Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(visited,
           QStringList({"Edit2", "Edit3", "Button1", "Edit5", "Button2", "Edit1", "Edit2"}));
  // Focusing a disabled box in code throws instead of doing nothing.
  QVERIFY_THROWS_EXCEPTION(platform::EInvalidOperation,
                           platform::qt::FocusControl(*Widget(form->Edit4)));
}

// The recorder is there to prove that no error box appeared during either command.
void WindowTest::commandsFromButtonClicks() {
  ErrorRecorder errors;
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.10"));
  Widget(form->Edit2)->setText(QStringLiteral("3.20"));
  Widget(form->Edit3)->setText(QStringLiteral("3.40"));
  QTest::mouseClick(Widget(form->Button1), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit4)->text(), QStringLiteral("0.9235"));
  QTest::mouseClick(Widget(form->Button2), Qt::LeftButton);
  // Each converted odd matches the original odd × 0.895 / 0.9235 at three decimals; for example,
  // 2.10 × 0.895 / 0.9235 ≈ 2.0352, shown as 2.035.
  QCOMPARE(Widget(form->Edit6)->text(), QStringLiteral("2.035"));
  QCOMPARE(Widget(form->Edit7)->text(), QStringLiteral("3.101"));
  QCOMPARE(Widget(form->Edit8)->text(), QStringLiteral("3.295"));
  // A new compute leaves the converted odds alone.
  Widget(form->Edit1)->setText(QStringLiteral("1.80"));
  Widget(form->Edit2)->setText(QStringLiteral("3.50"));
  // Button1 writes only Edit4, so Edit6 still holds the earlier conversion.
  QTest::mouseClick(Widget(form->Button1), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit4)->text(), QStringLiteral("0.8808"));
  QCOMPARE(Widget(form->Edit6)->text(), QStringLiteral("2.035"));
  QVERIFY(errors.boxes.empty());
}

void WindowTest::buttonClickedBySpace() {
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.10"));
  Widget(form->Edit2)->setText(QStringLiteral("3.20"));
  Widget(form->Edit3)->setText(QStringLiteral("3.40"));
  Widget(form->Button1)->setFocus(Qt::OtherFocusReason);
  // Space on a focused button runs the same command as a mouse click.
  PressKey(Qt::Key_Space);
  QCOMPARE(Widget(form->Edit4)->text(), QStringLiteral("0.9235"));
}

void WindowTest::writtenTextShowsFromItsStart() {
  // 1.02 / 26 / 151 converts to 138.582 for the loss, wider than its box in most fonts; with
  // the caret left at the end it showed as 38.582 (issue 11).
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("1.02"));
  Widget(form->Edit2)->setText(QStringLiteral("26"));
  Widget(form->Edit3)->setText(QStringLiteral("151"));
  QTest::mouseClick(Widget(form->Button1), Qt::LeftButton);
  QTest::mouseClick(Widget(form->Button2), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit8)->text(), QStringLiteral("138.582"));
  // Every box the program writes to has its caret at 0, so the start of a long value is what
  // shows.
  for (platform::Edit* box : {form->Edit4, form->Edit6, form->Edit7, form->Edit8})
    QCOMPARE(Widget(box)->cursorPosition(), 0);

  // Whatever the font: in a box far too narrow for the text, its left part is drawn as in a
  // box wide enough for all of it.
  QWidget window;
  // Two stand-alone boxes, disabled like the result boxes, that differ only in width.
  platform::qt::Edit narrow(&window), wide(&window);
  narrow.setGeometry(0, 0, 40, 21);
  wide.setGeometry(0, 30, 200, 21);
  for (platform::qt::Edit* box : {&narrow, &wide}) {
    box->setEnabled(false);
    box->SetText("138.582");
  }
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // A precondition: if the text fitted in the narrow box, the pixel comparison below would prove
  // nothing.
  QVERIFY(narrow.fontMetrics().horizontalAdvance(narrow.text()) > narrow.width());
  const QRect left(0, 0, narrow.width() / 2, narrow.height());
  // The left halves are identical only when the narrow box is scrolled to the start of its text.
  QCOMPARE(narrow.grab(left).toImage(), wide.grab(left).toImage());
}

void WindowTest::boxesHaveNoLengthLimit() {
  const auto form = ShowForm();
  // 40000 characters is more than QLineEdit's default maximum length of 32767.
  const std::string long_text(40000, '7');
  form->Edit4->SetText(long_text);
  QCOMPARE(form->Edit4->Text(), long_text);
  // Pasted or typed text too.
  form->Edit5->SetFocus();
  Widget(form->Edit5)->insert(QString(40000, QLatin1Char('8')));
  QCOMPARE(Widget(form->Edit5)->text().size(), 40000);
}

void WindowTest::errorBox_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<QString>("shown");
  // The rows fix the rule: a full stop is added after a letter or a Chinese character, but not
  // after '.', ')' or a space, and not to an empty message.
  QTest::newRow("ends in a letter") << QByteArray("'abc' is not a valid floating point value")
                                    << "'abc' is not a valid floating point value.";
  QTest::newRow("ends in a point")
      << QByteArray("Floating point overflow.") << "Floating point overflow.";
  QTest::newRow("ends in a parenthesis") << QByteArray("(x)") << "(x)";
  QTest::newRow("ends in a space") << QByteArray("'1 ' ") << "'1 ' ";
  QTest::newRow("ends in a Chinese character") << QByteArray("错误") << "错误.";
  QTest::newRow("empty") << QByteArray() << "";
}

void WindowTest::errorBox() {
  QFETCH(QByteArray, message);
  QFETCH(QString, shown);
  ErrorRecorder errors;
  platform::ShowErrorBox(message.toStdString());
  QCOMPARE(errors.boxes.size(), std::size_t{1});
  QCOMPARE(errors.boxes[0].text, shown);
  // The caption is the application title that RunUiTest sets.
  QCOMPARE(errors.boxes[0].caption, QStringLiteral("赔付率工具-ByQuorvel"));
}

void WindowTest::captionAtMost255Bytes() {
  // 1 + 100 * 3 bytes: cut after the last whole character within 255 bytes.
  std::string title = "a";
  for (int i = 0; i < 100; ++i) title += "赔";
  const QString caption = platform::qt::ErrorBoxCaption(title);
  // The title is 301 bytes; the 85th character would end at byte 256, so the cut falls after 1 +
  // 84 × 3 = 253 bytes.
  QCOMPARE(caption.toUtf8().size(), 253);
  QCOMPARE(caption, QString::fromUtf8(title.substr(0, 253)));
  // A title within 255 bytes comes through unchanged.
  QCOMPARE(platform::qt::ErrorBoxCaption("赔付率工具-ByQuorvel"),
           QStringLiteral("赔付率工具-ByQuorvel"));
}

void WindowTest::boxesShowPlainText() {
  // Markup and entities are characters of the message like any other (issue 11).
  const OpenBox error = InspectOpenBox([] { platform::ShowErrorBox("<b>0.9</b> &lt;"); });
  QVERIFY(error.seen);
  QCOMPARE(error.format, Qt::PlainText);
  QCOMPARE(error.text, QStringLiteral("<b>0.9</b> &lt;."));

  const OpenBox last = InspectOpenBox([] { platform::ShowLastResort("<i>x</i>&amp;"); });
  QVERIFY(last.seen);
  QCOMPARE(last.format, Qt::PlainText);
  QCOMPARE(last.text, QStringLiteral("<i>x</i>&amp;"));
}

void WindowTest::hugeErrorTextFitsTheScreen() {
  // 1 MB of Chinese characters, a few lines of them (issue 11).
  std::string message;
  while (message.size() < 1'000'000) message += (message.size() % 3000 == 0) ? "\n错" : "误";
  const OpenBox box = InspectOpenBox([&] { platform::ShowErrorBox(message); });
  QVERIFY(box.seen);
  QVERIFY2(box.screen.contains(box.frame), qPrintable(QStringLiteral("box %1x%2 at %3,%4")
                                                          .arg(box.frame.width())
                                                          .arg(box.frame.height())
                                                          .arg(box.frame.x())
                                                          .arg(box.frame.y())));
  // Both the box and its OK button lie inside the screen's available area, so OK can always be
  // reached.
  QVERIFY(box.screen.contains(box.ok));
  // The full text, with the added full stop, ends up in a scrolling plain-text area inside the
  // box.
  QCOMPARE(box.area, QString::fromStdString(message) + QLatin1Char('.'));

  // A short text stays a plain label.
  const OpenBox small = InspectOpenBox([] { platform::ShowErrorBox("错误"); });
  QCOMPARE(small.text, QStringLiteral("错误."));
  // A short message puts no plain-text area in the box at all.
  QCOMPARE(small.area, QString());
}

void WindowTest::errorBoxCancelsAHalfDoneClick() {
  ErrorRecorder errors;
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.10"));
  Widget(form->Edit2)->setText(QStringLiteral("3.20"));
  Widget(form->Edit3)->setText(QStringLiteral("3.40"));
  // Pressing without releasing leaves Button1 held down, halfway through a click.
  QTest::mousePress(Widget(form->Button1), Qt::LeftButton);
  QVERIFY(Widget(form->Button1)->isDown());
  platform::ShowErrorBox("x");
  // Showing an error box lets go of the button, so the release that follows is no longer a click.
  QVERIFY(!Widget(form->Button1)->isDown());
  QTest::mouseRelease(Widget(form->Button1), Qt::LeftButton);
  // Edit4 stays empty, which shows that the compute command never ran.
  QCOMPARE(Widget(form->Edit4)->text(), QString());
}

void WindowTest::commandErrorLeavesBoxesAndFocus() {
  ErrorRecorder errors;
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.10"));
  Widget(form->Edit2)->setText(QStringLiteral("3.20"));
  Widget(form->Edit3)->setText(QStringLiteral("3.40"));
  Widget(form->Edit5)->setText(QStringLiteral("abc"));
  // Edit6 gets a text of its own so the test can show that the failing conversion leaves it alone.
  Widget(form->Edit6)->setText(QStringLiteral("1.000"));
  // The compute runs first so that Edit4 holds a rate and only Edit5's "abc" makes the conversion
  // fail.
  QTest::mouseClick(Widget(form->Button1), Qt::LeftButton);
  Widget(form->Button2)->setFocus(Qt::OtherFocusReason);
  QStringList before;
  for (auto* edit : Widget(*form).findChildren<QLineEdit*>()) before << edit->text();
  // The box takes the focus while it is open, as a real one does.
  errors.while_open = [&] { Widget(form->Edit1)->setFocus(Qt::OtherFocusReason); };
  PressKey(Qt::Key_Space);
  QCOMPARE(errors.boxes.size(), std::size_t{1});
  QCOMPARE(errors.boxes[0].text, QStringLiteral("'abc' is not a valid floating point value."));
  QStringList after;
  for (auto* edit : Widget(*form).findChildren<QLineEdit*>()) after << edit->text();
  // Every box's text is exactly as it was before the failed command.
  QCOMPARE(after, before);
  // After the box closes, the focus returns to Button2, even though while_open had moved it to
  // Edit1.
  QCOMPARE(QApplication::focusWidget(), Widget(form->Button2));

  // The window goes on: the next command computes normally.
  errors.while_open = nullptr;
  Widget(form->Edit5)->setText(QStringLiteral("0.895"));
  // Button2 still has the focus, so Space runs the conversion again; the result matches the
  // conversion in commandsFromButtonClicks.
  PressKey(Qt::Key_Space);
  QCOMPARE(Widget(form->Edit6)->text(), QStringLiteral("2.035"));
  QCOMPARE(errors.boxes.size(), std::size_t{1});
}

namespace {

// Something of ours that fails while handling an event.
class Failing : public QObject {
 public:
  explicit Failing(std::function<void()> fail) : fail_(std::move(fail)) {}
  bool event(QEvent* event) override {
    // Only QEvent::User runs the failure; whatever it throws leaves event() unhandled.
    if (event->type() == QEvent::User) fail_();
    return QObject::event(event);
  }

 private:
  std::function<void()> fail_;
};

}  // namespace

void WindowTest::errorEscapingAnEventHandler() {
  ErrorRecorder errors;
  Failing own([] { throw payout::EZeroDivide(); });
  Failing standard([] { throw std::runtime_error("bad thing"); });
  Failing other([] { throw 42; });
  for (Failing* receiver : {&own, &standard, &other}) {
    QEvent event(QEvent::User);
    // sendEvent still returns true, and each throw becomes one recorded box, in the order sent.
    QVERIFY(QCoreApplication::sendEvent(receiver, &event));
  }
  QCOMPARE(errors.boxes.size(), std::size_t{3});
  QCOMPARE(errors.boxes[0].text, QStringLiteral("Floating point division by zero."));
  QCOMPARE(errors.boxes[1].text, QStringLiteral("bad thing."));
  // An exception that is not a std::exception, such as this int, is reported with a fixed text.
  QCOMPARE(errors.boxes[2].text, QStringLiteral("Unknown exception."));
}

void WindowTest::minimiseAndRestoreKeepTextsAndFocus() {
  const auto form = ShowForm();
  Widget(form->Edit2)->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(Widget(form->Edit2), "3.3");
  Widget(*form).showMinimized();
  // The short wait lets the minimise take effect before the window is restored.
  QTest::qWait(20);
  Widget(*form).showNormal();
  Widget(*form).activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&Widget(*form)));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit2));
  QCOMPARE(Widget(form->Edit2)->text(), QStringLiteral("3.3"));
  // Getting the focus back on restore selects nothing, unlike entering a box by Tab.
  QVERIFY(!Widget(form->Edit2)->hasSelectedText());
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
}

void WindowTest::closingEndsTheLoopWithZero() {
  TForm1 form;
  Widget(form.Edit1)->setText(QStringLiteral("unsaved"));
  // The zero-delay timer fires only once Run's loop is going, and closes the window with text
  // still in Edit1.
  QTimer::singleShot(0, &Widget(form), [&] { Widget(form).close(); });
  // Run returns 0 even though Edit1 held text when the window was closed.
  QCOMPARE(platform::qt::Application::Instance()->Run(Widget(form)), 0);
  QVERIFY(!Widget(form).isVisible());
}

void WindowTest::sessionEndSignalsEndTheLoopWithZero_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<bool>("errorBoxOpen");
  QTest::newRow("SIGTERM") << SIGTERM << false;
  QTest::newRow("SIGHUP") << SIGHUP << false;
  QTest::newRow("SIGTERM with an error box open") << SIGTERM << true;
}

void WindowTest::sessionEndSignalsEndTheLoopWithZero() {
  QFETCH(int, signal);
  QFETCH(bool, errorBoxOpen);
  TForm1 form;
  bool box_asked = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Waits until Run has shown the window.
    if (!Widget(form).isVisible()) return;
    if (errorBoxOpen && !box_asked) {
      // The real box, with its own loop: the signal must end that one too.
      box_asked = true;
      // Opening the box from a separate zero-delay timer keeps this poll from blocking inside the
      // box's own loop.
      QTimer::singleShot(0, [] { platform::ShowErrorBox("x"); });
    }
    // With a box requested, the signal waits until the box is actually the active modal widget.
    if (errorBoxOpen && !QApplication::activeModalWidget()) return;
    poll.stop();
    // The signal is raised inside the running loop, or inside the box's loop when one is open.
    std::raise(signal);
  });
  poll.start();
  QCOMPARE(platform::qt::Application::Instance()->Run(Widget(form)), 0);
  QVERIFY(!Widget(form).isVisible());
  // No modal box is left behind once Run has returned.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void WindowTest::settingsChangeRereadsTheSeparator() {
  // The tests after this one read the locale the run began with.
  const std::optional<QByteArray> before =
      qEnvironmentVariableIsSet("LC_ALL") ? std::optional(qgetenv("LC_ALL")) : std::nullopt;
  // The guard restores LC_ALL and the '.' separator when the function returns, including an early
  // return from a failed QCOMPARE.
  const auto restore = qScopeGuard([&] {
    if (before) {
      qputenv("LC_ALL", *before);
    } else {
      qunsetenv("LC_ALL");
    }
    payout::SetNumberFormat(payout::NumberFormat{'.'});
  });
  qputenv("LC_ALL", "C");
  // The separator is set to ',' first, so reading '.' afterwards shows that the LocaleChange event
  // made it be read again from LC_ALL=C.
  payout::SetNumberFormat(payout::NumberFormat{','});
  QEvent announcement(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &announcement);
  QCOMPARE(payout::CurrentNumberFormat().decimal_separator, '.');
}

// The tests run on the offscreen platform, with the application object and the '.' number format
// that RunUiTest sets up.
PAYOUT_UI_TEST_MAIN(WindowTest)
#include "window_test.moc"

// Keyboard behaviour: the key map, the odds boxes' filter on real key events, the Enter walk and
// the buttons' keys.
#include <QClipboard>
#include <QInputMethodEvent>

#include "platform/qt/key_map.h"
#include "widget_test_support.h"

using payout::TForm1;
using payout::test::ErrorRecorder;
using payout::test::PressKey;
using payout::test::ShowForm;
using payout::test::Widget;
namespace platform = payout::platform;
using platform::KeyRoute;

Q_DECLARE_METATYPE(platform::KeyRoute)

class KeysTest : public QObject {
  Q_OBJECT

 private slots:
  void keyMap_data();
  void keyMap();
  void oddsBoxTakesDigitsAndOnePoint();
  void charactersBeyondAsciiAndAltKeys();
  void editingShortcutsDoNothingInOddsBoxes();
  void editingShortcutsWorkInTargetBox();
  void keysWithoutCharacterAreTheBoxs();
  void pointAgainstTheWholeText_data();
  void pointAgainstTheWholeText();
  void inputMethodTextIsFiltered();
  void enterWalk();
  void enterOnButton_data();
  void enterOnButton();
  void keyboardRoad();
  void commaSeparatorRoad();
  void refusedFocusMoveIsShown();
};

void KeysTest::keyMap_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<KeyRoute>("route");
  QTest::addColumn<QByteArray>("codes");
  const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
            alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
  const auto chars = KeyRoute::kCharacters;
  const auto editing = KeyRoute::kEditing;
  const auto accelerator = KeyRoute::kAccelerator;
  QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << chars << QByteArray("5");
  QTest::newRow("keypad digit") << int(Qt::Key_7) << keypad << "7" << chars << QByteArray("7");
  QTest::newRow("point") << int(Qt::Key_Period) << none << "." << chars << QByteArray(".");
  QTest::newRow("shifted letter") << int(Qt::Key_A) << shift << "A" << chars << QByteArray("A");
  QTest::newRow("space") << int(Qt::Key_Space) << none << " " << chars << QByteArray(" ");
  QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << chars
                             << QByteArray("\x08");
  QTest::newRow("Shift+Backspace")
      << int(Qt::Key_Backspace) << shift << "\b" << chars << QByteArray("\x08");
  QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << "" << chars
                                  << QByteArray("\x7f");
  QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << chars << QByteArray("\r");
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << "\r" << chars
                                << QByteArray("\r");
  QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << "\r" << chars
                                << QByteArray("\r");
  QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << "" << chars << QByteArray("\n");
  QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << chars << QByteArray("\x1b");
  // X11 gives Ctrl+letter the control code as text, QTest the letter: both make the code.
  QTest::newRow("Ctrl+C as X11 sends it")
      << int(Qt::Key_C) << ctrl << "\x03" << chars << QByteArray("\x03");
  QTest::newRow("Ctrl+C as QTest sends it")
      << int(Qt::Key_C) << ctrl << "c" << chars << QByteArray("\x03");
  QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << (ctrl | shift) << "" << chars
                                << QByteArray("\x03");
  QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "" << chars << QByteArray("\x01");
  QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << "" << chars << QByteArray("\x08");
  QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "" << chars << QByteArray("\x16");
  QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "" << chars << QByteArray("\x18");
  QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "" << chars << QByteArray("\x1a");
  QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << "" << chars << QByteArray("\x1b");
  QTest::newRow("Ctrl+digit makes none")
      << int(Qt::Key_5) << ctrl << "5" << editing << QByteArray();
  QTest::newRow("Left") << int(Qt::Key_Left) << none << "" << editing << QByteArray();
  QTest::newRow("Home") << int(Qt::Key_Home) << none << "" << editing << QByteArray();
  QTest::newRow("F5") << int(Qt::Key_F5) << none << "" << editing << QByteArray();
  QTest::newRow("Delete, which X11 gives a text")
      << int(Qt::Key_Delete) << none << "\x7f" << editing << QByteArray();
  QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << editing << QByteArray();
  QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << "" << editing << QByteArray();
  QTest::newRow("Alt+digit") << int(Qt::Key_5) << alt << "5" << accelerator << QByteArray();
  QTest::newRow("Alt+letter without text")
      << int(Qt::Key_F) << alt << "" << accelerator << QByteArray();
  QTest::newRow("Ctrl+Alt+letter")
      << int(Qt::Key_Q) << (ctrl | alt) << "@" << accelerator << QByteArray();
  QTest::newRow("Alt+Left") << int(Qt::Key_Left) << alt << "" << editing << QByteArray();
  QTest::newRow("Latin-1 letter") << int(Qt::Key_Eacute) << none << "é" << chars
                                  << QByteArray("\xc3\xa9");
  QTest::newRow("Chinese character")
      << int(Qt::Key_unknown) << none << "中" << chars << QByteArray("\xe4\xb8\xad");
}

void KeysTest::keyMap() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, text);
  QFETCH(KeyRoute, route);
  QFETCH(QByteArray, codes);
  const platform::KeyChars made =
      platform::qt::MapKeyPress(key, Qt::KeyboardModifiers(modifiers), text);
  QCOMPARE(made.route, route);
  QCOMPARE(QByteArray::fromStdString(made.codes).toHex(' '), codes.toHex(' '));
}

void KeysTest::oddsBoxTakesDigitsAndOnePoint() {
  const auto form = ShowForm();
  const char* typed = "2a-+, e.1.5E/:";
  QTest::keyClicks(Widget(form->Edit1), typed);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("2.15"));
  QTest::keyClick(Widget(form->Edit1), Qt::Key_Backspace);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("2.1"));
  // Ctrl+H is Backspace too: its code passes the filter.
  QTest::keyClick(Widget(form->Edit1), Qt::Key_H, Qt::ControlModifier);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("2."));
  Widget(form->Edit5)->clear();
  QTest::keyClicks(Widget(form->Edit5), typed);
  QCOMPARE(Widget(form->Edit5)->text(), QString::fromLatin1(typed));
}

void KeysTest::charactersBeyondAsciiAndAltKeys() {
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("1"));
  Widget(form->Edit5)->setText(QStringLiteral("1"));
  for (QLineEdit* edit : {static_cast<QLineEdit*>(Widget(form->Edit1)),
                          static_cast<QLineEdit*>(Widget(form->Edit5))}) {
    edit->end(false);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_5, QStringLiteral("5"), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("中"), {});
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Eacute, QStringLiteral("é"), {});
  }
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("1"));
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("1中é"));
}

void KeysTest::editingShortcutsDoNothingInOddsBoxes() {
  const auto form = ShowForm();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("9"));
  QTest::keyClicks(Widget(form->Edit1), "12");
  Widget(form->Edit1)->selectAll();
  for (Qt::Key key : {Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Z})
    QTest::keyClick(Widget(form->Edit1), key, Qt::ControlModifier);
  QTest::keyClick(Widget(form->Edit1), Qt::Key_Escape);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("12"));
  QCOMPARE(Widget(form->Edit1)->selectedText(), QStringLiteral("12"));
  QCOMPARE(clipboard->text(), QStringLiteral("9"));
  // Pasted other than by typing, the text is not filtered.
  Widget(form->Edit1)->paste();
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("9"));
}

void KeysTest::editingShortcutsWorkInTargetBox() {
  const auto form = ShowForm();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("9"));
  Widget(form->Edit5)->setFocus(Qt::OtherFocusReason);
  Widget(form->Edit5)->selectAll();
  QTest::keyClick(Widget(form->Edit5), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(clipboard->text(), QStringLiteral("0.895"));
  QTest::keyClick(Widget(form->Edit5), Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(Widget(form->Edit5)->text(), QString());
  QTest::keyClick(Widget(form->Edit5), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(Widget(form->Edit5), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.8950.895"));
  QTest::keyClick(Widget(form->Edit5), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
  QTest::keyClick(Widget(form->Edit5), Qt::Key_Escape);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
}

void KeysTest::keysWithoutCharacterAreTheBoxs() {
  const auto form = ShowForm();
  QTest::keyClicks(Widget(form->Edit1), "123");
  QTest::keyClick(Widget(form->Edit1), Qt::Key_Home);
  QTest::keyClick(Widget(form->Edit1), Qt::Key_Delete);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("23"));
  QTest::keyClick(Widget(form->Edit1), Qt::Key_End);
  QTest::keyClick(Widget(form->Edit1), Qt::Key_Left);
  QTest::keyClick(Widget(form->Edit1), Qt::Key_Backspace);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("3"));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
}

void KeysTest::pointAgainstTheWholeText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("caret");  // -1: the whole text selected
  QTest::addColumn<QString>("after");
  QTest::addColumn<QString>("selected");
  QTest::newRow("empty box") << "" << 0 << ""
                             << "";
  QTest::newRow("after a digit") << "1" << 1 << "1."
                                 << "";
  QTest::newRow("text with a point") << "1.5" << 3 << "1.5"
                                     << "";
  QTest::newRow("text starting with a point") << ".5" << 0 << ".5"
                                              << "";
  QTest::newRow("caret at the start") << "12" << 0 << ".12"
                                      << "";
  QTest::newRow("selected text without a point") << "5" << -1 << "."
                                                 << "";
  QTest::newRow("selected text with a point") << "1.5" << -1 << "1.5"
                                              << "1.5";
}

void KeysTest::pointAgainstTheWholeText() {
  QFETCH(QString, text);
  QFETCH(int, caret);
  QFETCH(QString, after);
  QFETCH(QString, selected);
  const auto form = ShowForm();
  Widget(form->Edit2)->setText(text);
  Widget(form->Edit2)->setFocus(Qt::OtherFocusReason);
  if (caret < 0)
    Widget(form->Edit2)->selectAll();
  else
    Widget(form->Edit2)->setCursorPosition(caret);
  QTest::keyClick(Widget(form->Edit2), Qt::Key_Period);
  QCOMPARE(Widget(form->Edit2)->text(), after);
  QCOMPARE(Widget(form->Edit2)->selectedText(), selected);
}

void KeysTest::inputMethodTextIsFiltered() {
  const auto form = ShowForm();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("1a.5.中"));
  QCoreApplication::sendEvent(Widget(form->Edit1), &commit);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("1.5"));
  Widget(form->Edit5)->clear();
  QCoreApplication::sendEvent(Widget(form->Edit5), &commit);
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("1a.5.中"));
}

void KeysTest::enterWalk() {
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.1"));
  Widget(form->Edit2)->setText(QStringLiteral("3.3"));
  Widget(form->Edit3)->setText(QStringLiteral("36"));
  PressKey(Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit2));
  QCOMPARE(Widget(form->Edit2)->selectedText(), QStringLiteral("3.3"));
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("2.1"));
  // Judged against the old text: a point into the selected "3.3" is dropped.
  PressKey(Qt::Key_Period);
  QCOMPARE(Widget(form->Edit2)->text(), QStringLiteral("3.3"));
  PressKey(Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit3));
  QCOMPARE(Widget(form->Edit3)->selectedText(), QStringLiteral("36"));
  // Into the selected "36" it passes and replaces it.
  PressKey(Qt::Key_Period);
  QCOMPARE(Widget(form->Edit3)->text(), QStringLiteral("."));
  Widget(form->Edit3)->setText(QStringLiteral("3.6"));
  QVERIFY(!Widget(form->Button1)->isDefault());
  PressKey(Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), Widget(form->Button1));
  QVERIFY(Widget(form->Button1)->isDefault());
  // The Enter that moved the focus, released on the button, pressed nothing.
  QCOMPARE(Widget(form->Edit4)->text(), QString());
  PressKey(Qt::Key_Tab);
  QVERIFY(!Widget(form->Button1)->isDefault());
}

void KeysTest::enterOnButton_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("clicks");
  QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
  QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
  QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
  QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
}

void KeysTest::enterOnButton() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, clicks);
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.10"));
  Widget(form->Edit2)->setText(QStringLiteral("3.20"));
  Widget(form->Edit3)->setText(QStringLiteral("3.40"));
  Widget(form->Button1)->setFocus(Qt::OtherFocusReason);
  PressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(Widget(form->Edit4)->text(), clicks ? QStringLiteral("0.9235") : QString());
  QCOMPARE(QApplication::focusWidget(), Widget(form->Button1));
}

void KeysTest::keyboardRoad() {
  const auto form = ShowForm();
  Widget(form->Edit2)->setText(QStringLiteral("7"));
  Widget(form->Edit3)->setText(QStringLiteral("x.y"));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
  for (const char* odds : {"2.1", "3.3", "3.6"}) {
    for (const char* c = odds; *c; ++c) PressKey(Qt::Key(*c));
    PressKey(Qt::Key_Return);
  }
  QCOMPARE(Widget(form->Edit4)->text(), QString());
  PressKey(Qt::Key_Return);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("2.1"));
  QCOMPARE(Widget(form->Edit2)->text(), QStringLiteral("3.3"));
  QCOMPARE(Widget(form->Edit3)->text(), QStringLiteral("3.6"));
  QCOMPARE(Widget(form->Edit4)->text(), QStringLiteral("0.9461"));
}

// Where the decimal separator is the comma, the odds are typed and the target shown with it (issue
// 11); a typed point is entered as the comma and judged as one (issue 22).
void KeysTest::commaSeparatorRoad() {
  struct Restore {
    ~Restore() { payout::SetNumberFormat(payout::NumberFormat{'.'}); }
  } restore;
  payout::SetNumberFormat(payout::NumberFormat{','});
  const auto form = ShowForm();
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0,895"));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
  for (const char* odds : {"2.,1", "3,2", "3.4"}) {
    for (const char* c = odds; *c; ++c) PressKey(Qt::Key(*c));
    PressKey(Qt::Key_Return);
  }
  PressKey(Qt::Key_Return);
  QCOMPARE(Widget(form->Edit1)->text(), QStringLiteral("2,1"));
  QCOMPARE(Widget(form->Edit2)->text(), QStringLiteral("3,2"));
  QCOMPARE(Widget(form->Edit3)->text(), QStringLiteral("3,4"));
  QCOMPARE(Widget(form->Edit4)->text(), QStringLiteral("0,9235"));
  QTest::mouseClick(Widget(form->Button2), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit6)->text(), QStringLiteral("2,035"));
  QCOMPARE(Widget(form->Edit7)->text(), QStringLiteral("3,101"));
  QCOMPARE(Widget(form->Edit8)->text(), QStringLiteral("3,295"));
}

// The focus move of Enter is refused for a target that cannot take the focus; nothing in the
// window disables one, so the test does.
void KeysTest::refusedFocusMoveIsShown() {
  ErrorRecorder errors;
  const auto form = ShowForm();
  Widget(form->Edit2)->setEnabled(false);
  PressKey(Qt::Key_Return);
  QCOMPARE(errors.boxes.size(), std::size_t{1});
  QCOMPARE(errors.boxes[0].text, QStringLiteral("Cannot focus a disabled or invisible window."));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
}

PAYOUT_UI_TEST_MAIN(KeysTest)
#include "keys_test.moc"

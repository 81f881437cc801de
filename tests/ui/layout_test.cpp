// The main window as it opens: each control's place, text and state, the window's own settings,
// the start-up state and the centring on the desktop.
#include <QAccessible>
#include <QScreen>
#include <algorithm>

#include "platform/centring.h"
#include "widget_test_support.h"

using payout::TForm1;
using payout::test::ShowForm;
namespace platform = payout::platform;
using payout::test::Widget;

namespace {

// Adapts Qt sizes to the platform's centring function and back, so the test checks the window
// against the same rule the program uses.
QPoint DesktopCentre(QSize desktop, QSize window) {
  const platform::Point at = platform::DesktopCentre({desktop.width(), desktop.height()},
                                                     {window.width(), window.height()});
  return {at.x, at.y};
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void layout_data();
  void layout();
  void windowSettings();
  void initialState();
  void opensCentred();
};

// The creation index is the row's position, and it is matched against the window's children list
// by index. The rows must therefore stay in the order the controls are made.
void LayoutTest::layout_data() {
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
  // Labels are never in the focus cycle. Edit4 and Edit6–Edit8 are disabled yet keep their places
  // in the cycle, so the cycle is not filtered by state. Each edit box takes its accessible name
  // from its label.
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
  // For example, Label1 gets creation 0, Edit1 gets 9 and Edit8 gets 18, which is the last of the
  // 19 children.
  int creation = 0;
  for (const Row& row : rows) {
    QTest::newRow(row.name) << creation++ << row.kind << row.geometry << QString::fromUtf8(row.text)
                            << row.enabled << row.tab_order
                            << QString::fromUtf8(row.accessible_name);
  }
}

void LayoutTest::layout() {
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
  // The bound is checked first so that a missing child fails the test instead of indexing past the
  // list.
  QVERIFY(creation < children.size());
  QWidget* control = qobject_cast<QWidget*>(children[creation]);
  QVERIFY(control);
  QCOMPARE(control->objectName(), name);
  QCOMPARE(control->parentWidget(), &Widget(form));
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(control->isEnabled(), enabled);
  // Every control, of any kind, is expected to have an 11-pixel font.
  QCOMPARE(control->font().pixelSize(), 11);
  // The kind column picks which platform class the control must be and which of its properties are
  // checked. Labels must fill their own background so their palette colour shows, and buttons must
  // not be the default button when the window opens.
  if (kind == "Label") {
    auto* label = dynamic_cast<platform::qt::Label*>(control);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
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
  const std::vector<QWidget*> cycle = Widget(form).TabOrderList();
  const auto at = std::find(cycle.begin(), cycle.end(), control);
  // A control missing from the cycle is reported as -1, so labels match the -1 in their rows.
  QCOMPARE(at == cycle.end() ? -1 : static_cast<int>(at - cycle.begin()), tabOrder);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  QVERIFY(accessible);
  QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void LayoutTest::windowSettings() {
  // The error box and the boxes' menus take the application's font: making the window, which
  // lends its font to the application while each edit box is made, leaves it as it was.
  const QString application_font = QGuiApplication::font().toString();
  TForm1 form;
  QCOMPARE(QGuiApplication::font().toString(), application_font);
  // The window's own font must differ from the application's, or the unchanged-font check above
  // would prove nothing.
  QVERIFY(application_font != Widget(form).font().toString());
  QCOMPARE(Widget(form).objectName(), QStringLiteral("Form1"));
  QCOMPARE(Widget(form).windowTitle(), QStringLiteral("赔付率工具-ByQuorvel"));
  // Nine labels, eight edit boxes and two buttons make 19.
  QCOMPARE(Widget(form).children().size(), 19);
  // Minimum, maximum and size are all the same, which fixes the size; the maximise button is also
  // absent.
  QCOMPARE(Widget(form).size(), QSize(259, 199));
  QCOMPARE(Widget(form).minimumSize(), QSize(259, 199));
  QCOMPARE(Widget(form).maximumSize(), QSize(259, 199));
  const Qt::WindowFlags flags = Widget(form).windowFlags();
  QVERIFY(flags & Qt::WindowMinimizeButtonHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QCOMPARE(Widget(form).palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
  // Only Label9 has its own background colour; Label8 stands for the others, which share the
  // window's colour.
  QCOMPARE(Widget(form.Label9)->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x80));
  QCOMPARE(Widget(form.Label8)->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
}

void LayoutTest::initialState() {
  const auto form = ShowForm();
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
  // QVERIFY2 names the box that is not empty. Edit5 is left out because it opens with its default
  // 0.895.
  for (platform::qt::Edit* edit :
       {Widget(form->Edit1), Widget(form->Edit2), Widget(form->Edit3), Widget(form->Edit4),
        Widget(form->Edit6), Widget(form->Edit7), Widget(form->Edit8)})
    QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
}

void LayoutTest::opensCentred() {
  const auto form = ShowForm();
  // The frame, not the client area, is centred on the screen's virtual desktop size.
  const QSize desktop = Widget(*form).screen()->virtualSize();
  QCOMPARE(Widget(*form).frameGeometry().topLeft(),
           DesktopCentre(desktop, Widget(*form).frameGeometry().size()));
  // Once only: moved by the user, it stays where it was put when shown again.
  Widget(*form).move(3, 4);
  // Hiding and showing again must not centre the window a second time.
  Widget(*form).hide();
  Widget(*form).show();
  QVERIFY(QTest::qWaitForWindowExposed(&Widget(*form)));
  QCOMPARE(Widget(*form).frameGeometry().topLeft(), QPoint(3, 4));
}

PAYOUT_UI_TEST_MAIN(LayoutTest)
#include "layout_test.moc"

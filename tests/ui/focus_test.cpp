// The focus: the cycle by Tab and the arrow keys, AutoSelect, the disabled boxes, and the focus
// kept over minimising.
#include <QStringList>

#include "platform/errors.h"
#include "widget_test_support.h"

using payout::test::PressKey;
using payout::test::ShowForm;
namespace platform = payout::platform;
using payout::test::Widget;

class FocusTest : public QObject {
  Q_OBJECT

 private slots:
  void focusCycle_data();
  void focusCycle();
  void autoSelect();
  void disabledBoxesNeverTakeTheFocus();
  void minimiseAndRestoreKeepTextsAndFocus();
};

void FocusTest::focusCycle_data() {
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
  QTest::newRow("Right Button1") << "Button1" << int(Qt::Key_Right) << none << "Edit5";
  QTest::newRow("Down Button1") << "Button1" << int(Qt::Key_Down) << none << "Edit5";
  QTest::newRow("Left Button1") << "Button1" << int(Qt::Key_Left) << none << "Edit3";
  QTest::newRow("Up Button1") << "Button1" << int(Qt::Key_Up) << none << "Edit3";
  QTest::newRow("Right Button2 wraps") << "Button2" << int(Qt::Key_Right) << none << "Edit1";
  QTest::newRow("Left Button2") << "Button2" << int(Qt::Key_Left) << none << "Edit5";
  QTest::newRow("Alt+Right on a button stays")
      << "Button1" << int(Qt::Key_Right) << int(Qt::AltModifier) << "Button1";
  QTest::newRow("Right in a box moves the caret")
      << "Edit5" << int(Qt::Key_Right) << none << "Edit5";
  QTest::newRow("Down in a box") << "Edit1" << int(Qt::Key_Down) << none << "Edit1";
}

void FocusTest::focusCycle() {
  QFETCH(QString, from);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, to);
  const auto form = ShowForm();
  auto* start = Widget(*form).findChild<QWidget*>(from);
  start->setFocus(Qt::OtherFocusReason);
  QCOMPARE(QApplication::focusWidget(), start);
  PressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QVERIFY(QApplication::focusWidget());
  QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void FocusTest::autoSelect() {
  const auto form = ShowForm();
  Widget(form->Button1)->setFocus(Qt::OtherFocusReason);
  PressKey(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit5));
  QCOMPARE(Widget(form->Edit5)->selectedText(), QStringLiteral("0.895"));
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
  QTest::mouseClick(Widget(form->Edit5), Qt::LeftButton, {}, QPoint(20, 10));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit5));
  QVERIFY(!Widget(form->Edit5)->hasSelectedText());
}

void FocusTest::disabledBoxesNeverTakeTheFocus() {
  const auto form = ShowForm();
  for (platform::qt::Edit* edit :
       {Widget(form->Edit4), Widget(form->Edit6), Widget(form->Edit7), Widget(form->Edit8)}) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Widget(form->Edit1));
  }
  QStringList visited;
  for (int i = 0; i < 7; ++i) {
    PressKey(Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(visited,
           QStringList({"Edit2", "Edit3", "Button1", "Edit5", "Button2", "Edit1", "Edit2"}));
  QVERIFY_THROWS_EXCEPTION(platform::EInvalidOperation,
                           platform::qt::FocusControl(*Widget(form->Edit4)));
}

void FocusTest::minimiseAndRestoreKeepTextsAndFocus() {
  const auto form = ShowForm();
  Widget(form->Edit2)->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(Widget(form->Edit2), "3.3");
  Widget(*form).showMinimized();
  QTest::qWait(20);
  Widget(*form).showNormal();
  Widget(*form).activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&Widget(*form)));
  QCOMPARE(QApplication::focusWidget(), Widget(form->Edit2));
  QCOMPARE(Widget(form->Edit2)->text(), QStringLiteral("3.3"));
  QVERIFY(!Widget(form->Edit2)->hasSelectedText());
  QCOMPARE(Widget(form->Edit5)->text(), QStringLiteral("0.895"));
}

PAYOUT_UI_TEST_MAIN(FocusTest)
#include "focus_test.moc"

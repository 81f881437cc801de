// The focus on Qt alone: the mouse, the disabled boxes and minimising. The cycle by Tab and the
// arrow keys is in tests/scenarios/window.json.
#include "platform/errors.h"
#include "widget_test_support.h"

using payout::test::ShowForm;
namespace platform = payout::platform;
using payout::test::Widget;

class FocusTest : public QObject {
  Q_OBJECT

 private slots:
  void clickSelectsNothing();
  void disabledBoxesNeverTakeTheFocus();
  void minimiseAndRestoreKeepTextsAndFocus();
};

// The moves that select a box are in the shared scenarios; a click selects nothing.
void FocusTest::clickSelectsNothing() {
  const auto form = ShowForm();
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

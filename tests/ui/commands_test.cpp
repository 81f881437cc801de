// The two commands from their buttons, and the boxes they write: shown from their start, of any
// length.
#include <string>

#include "widget_test_support.h"

using payout::test::ErrorRecorder;
using payout::test::ShowForm;
namespace platform = payout::platform;
using payout::test::Widget;

class CommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void commandsFromButtonClicks();
  void writtenTextShowsFromItsStart();
  void boxesHaveNoLengthLimit();
};

void CommandsTest::commandsFromButtonClicks() {
  ErrorRecorder errors;
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.10"));
  Widget(form->Edit2)->setText(QStringLiteral("3.20"));
  Widget(form->Edit3)->setText(QStringLiteral("3.40"));
  QTest::mouseClick(Widget(form->Button1), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit4)->text(), QStringLiteral("0.9235"));
  QTest::mouseClick(Widget(form->Button2), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit6)->text(), QStringLiteral("2.035"));
  QCOMPARE(Widget(form->Edit7)->text(), QStringLiteral("3.101"));
  QCOMPARE(Widget(form->Edit8)->text(), QStringLiteral("3.295"));
  // A new compute leaves the converted odds alone.
  Widget(form->Edit1)->setText(QStringLiteral("1.80"));
  Widget(form->Edit2)->setText(QStringLiteral("3.50"));
  QTest::mouseClick(Widget(form->Button1), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit4)->text(), QStringLiteral("0.8808"));
  QCOMPARE(Widget(form->Edit6)->text(), QStringLiteral("2.035"));
  QVERIFY(errors.boxes.empty());
}

void CommandsTest::writtenTextShowsFromItsStart() {
  // 1.02 / 26 / 151 converts to 138.582 for the loss, wider than its box in most fonts; with
  // the caret left at the end it showed as 38.582 (issue 11).
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("1.02"));
  Widget(form->Edit2)->setText(QStringLiteral("26"));
  Widget(form->Edit3)->setText(QStringLiteral("151"));
  QTest::mouseClick(Widget(form->Button1), Qt::LeftButton);
  QTest::mouseClick(Widget(form->Button2), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit8)->text(), QStringLiteral("138.582"));
  for (platform::Edit* box : {form->Edit4, form->Edit6, form->Edit7, form->Edit8})
    QCOMPARE(Widget(box)->cursorPosition(), 0);

  // Whatever the font: in a box far too narrow for the text, its left part is drawn as in a
  // box wide enough for all of it.
  QWidget window;
  platform::qt::Edit narrow(&window), wide(&window);
  narrow.setGeometry(0, 0, 40, 21);
  wide.setGeometry(0, 30, 200, 21);
  for (platform::qt::Edit* box : {&narrow, &wide}) {
    box->setEnabled(false);
    box->SetText("138.582");
  }
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(narrow.fontMetrics().horizontalAdvance(narrow.text()) > narrow.width());
  const QRect left(0, 0, narrow.width() / 2, narrow.height());
  QCOMPARE(narrow.grab(left).toImage(), wide.grab(left).toImage());
}

void CommandsTest::boxesHaveNoLengthLimit() {
  const auto form = ShowForm();
  const std::string long_text(40000, '7');
  form->Edit4->SetText(long_text);
  QCOMPARE(form->Edit4->Text(), long_text);
  // Pasted or typed text too.
  form->Edit5->SetFocus();
  Widget(form->Edit5)->insert(QString(40000, QLatin1Char('8')));
  QCOMPARE(Widget(form->Edit5)->text().size(), 40000);
}

PAYOUT_UI_TEST_MAIN(CommandsTest)
#include "commands_test.moc"

// The error box on Qt alone: the real message box's plain text and size, the half-done click it
// cancels, and errors that escape an event handler. Its texts and the boxes and focus a failed
// command leaves are in tests/scenarios/window.json.
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>

#include "errors/errors.h"
#include "platform/last_resort.h"
#include "widget_test_support.h"

using payout::test::ErrorRecorder;
using payout::test::ShowForm;
namespace platform = payout::platform;
using payout::test::Widget;

namespace {

// What a real message box showed while it was open.
struct OpenBox {
  bool seen = false;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QString area;  // the scrolling area's text, when the box has one
  QRect frame, ok, screen;
};

// Runs `show`, which opens a real message box and returns when it is closed; records the box
// while it is open and closes it with OK.
OpenBox InspectOpenBox(const std::function<void()>& show) {
  OpenBox seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    seen.seen = true;
    seen.text = box->text();
    seen.format = box->textFormat();
    if (auto* area = box->findChild<QPlainTextEdit*>()) seen.area = area->toPlainText();
    seen.frame = box->frameGeometry();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    seen.screen = box->screen()->availableGeometry();
    ok->click();
  });
  poll.start();
  show();
  return seen;
}

}  // namespace

namespace {

// Something of ours that fails while handling an event.
class Failing : public QObject {
 public:
  explicit Failing(std::function<void()> fail) : fail_(std::move(fail)) {}
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) fail_();
    return QObject::event(event);
  }

 private:
  std::function<void()> fail_;
};

}  // namespace

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void boxesShowPlainText();
  void hugeErrorTextFitsTheScreen();
  void errorBoxCancelsAHalfDoneClick();
  void errorEscapingAnEventHandler();
};

void ErrorBoxTest::boxesShowPlainText() {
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

void ErrorBoxTest::hugeErrorTextFitsTheScreen() {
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
  QVERIFY(box.screen.contains(box.ok));
  QCOMPARE(box.area, QString::fromStdString(message) + QLatin1Char('.'));

  // A short text stays a plain label.
  const OpenBox small = InspectOpenBox([] { platform::ShowErrorBox("错误"); });
  QCOMPARE(small.text, QStringLiteral("错误."));
  QCOMPARE(small.area, QString());
}

void ErrorBoxTest::errorBoxCancelsAHalfDoneClick() {
  ErrorRecorder errors;
  const auto form = ShowForm();
  Widget(form->Edit1)->setText(QStringLiteral("2.10"));
  Widget(form->Edit2)->setText(QStringLiteral("3.20"));
  Widget(form->Edit3)->setText(QStringLiteral("3.40"));
  QTest::mousePress(Widget(form->Button1), Qt::LeftButton);
  QVERIFY(Widget(form->Button1)->isDown());
  platform::ShowErrorBox("x");
  QVERIFY(!Widget(form->Button1)->isDown());
  QTest::mouseRelease(Widget(form->Button1), Qt::LeftButton);
  QCOMPARE(Widget(form->Edit4)->text(), QString());
}

void ErrorBoxTest::errorEscapingAnEventHandler() {
  ErrorRecorder errors;
  Failing own([] { throw payout::EZeroDivide(); });
  Failing standard([] { throw std::runtime_error("bad thing"); });
  Failing other([] { throw 42; });
  for (Failing* receiver : {&own, &standard, &other}) {
    QEvent event(QEvent::User);
    QVERIFY(QCoreApplication::sendEvent(receiver, &event));
  }
  QCOMPARE(errors.boxes.size(), std::size_t{3});
  QCOMPARE(errors.boxes[0].text, QStringLiteral("Floating point division by zero."));
  QCOMPARE(errors.boxes[1].text, QStringLiteral("bad thing."));
  QCOMPARE(errors.boxes[2].text, QStringLiteral("Unknown exception."));
}

PAYOUT_UI_TEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"

// The program's icon through the real message loop: it is given once the window has drawn its
// first frame, so the first frame waits for no icon, and from then on every window carries it.
#include <QIcon>
#include <QTimer>

#include "widget_test_support.h"

namespace payout {
namespace {

// Whether the program had an icon when the window's first paint began.
class FirstPaintWatch final : public QObject {
 public:
  explicit FirstPaintWatch(QWidget& window) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      icon_at_first_paint = !QApplication::windowIcon().isNull();
    }
    return QObject::eventFilter(watched, event);
  }

  bool painted = false;
  bool icon_at_first_paint = false;
};

}  // namespace

class IconTest : public QObject {
  Q_OBJECT

 private slots:
  void givenAfterTheFirstFrame();
};

void IconTest::givenAfterTheFirstFrame() {
  TForm1 form;
  QWidget& window = test::Widget(form);
  const FirstPaintWatch watch(window);
  // The loop ends when the window closes: once it has its icon, or after a time-out.
  QTimer poll;
  connect(&poll, &QTimer::timeout, &window, [&] {
    if (!window.windowIcon().isNull()) window.close();
  });
  poll.start(5);
  QTimer::singleShot(20000, &window, &QWidget::close);
  QCOMPARE(platform::qt::Application::Instance()->Run(window), 0);

  QVERIFY(watch.painted);
  QVERIFY(!watch.icon_at_first_paint);
  const QList<QSize> sizes{{16, 16}, {32, 32}, {48, 48}};
  QCOMPARE(window.windowIcon().availableSizes(), sizes);
  // The application's icon, which error boxes take too.
  QCOMPARE(QApplication::windowIcon().availableSizes(), sizes);
}

}  // namespace payout

PAYOUT_UI_TEST_MAIN(payout::IconTest)
#include "icon_test.moc"

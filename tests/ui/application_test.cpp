// The application object's loop: it ends with 0 when the window closes or the session ends, and
// rereads the decimal separator when the system's settings change.
#include <QScopeGuard>
#include <QTimer>
#include <csignal>
#include <optional>

#include "widget_test_support.h"

using payout::TForm1;
namespace platform = payout::platform;
using payout::test::Widget;

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void closingEndsTheLoopWithZero();
  void sessionEndSignalsEndTheLoopWithZero_data();
  void sessionEndSignalsEndTheLoopWithZero();
  void settingsChangeRereadsTheSeparator();
};

void ApplicationTest::closingEndsTheLoopWithZero() {
  TForm1 form;
  Widget(form.Edit1)->setText(QStringLiteral("unsaved"));
  QTimer::singleShot(0, &Widget(form), [&] { Widget(form).close(); });
  QCOMPARE(platform::qt::Application::Instance()->Run(Widget(form)), 0);
  QVERIFY(!Widget(form).isVisible());
}

void ApplicationTest::sessionEndSignalsEndTheLoopWithZero_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<bool>("errorBoxOpen");
  QTest::newRow("SIGTERM") << SIGTERM << false;
  QTest::newRow("SIGHUP") << SIGHUP << false;
  QTest::newRow("SIGTERM with an error box open") << SIGTERM << true;
}

void ApplicationTest::sessionEndSignalsEndTheLoopWithZero() {
  QFETCH(int, signal);
  QFETCH(bool, errorBoxOpen);
  TForm1 form;
  bool box_asked = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!Widget(form).isVisible()) return;
    if (errorBoxOpen && !box_asked) {
      // The real box, with its own loop: the signal must end that one too.
      box_asked = true;
      QTimer::singleShot(0, [] { platform::ShowErrorBox("x"); });
    }
    if (errorBoxOpen && !QApplication::activeModalWidget()) return;
    poll.stop();
    std::raise(signal);
  });
  poll.start();
  QCOMPARE(platform::qt::Application::Instance()->Run(Widget(form)), 0);
  QVERIFY(!Widget(form).isVisible());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void ApplicationTest::settingsChangeRereadsTheSeparator() {
  // The tests after this one read the locale the run began with.
  const std::optional<QByteArray> before =
      qEnvironmentVariableIsSet("LC_ALL") ? std::optional(qgetenv("LC_ALL")) : std::nullopt;
  const auto restore = qScopeGuard([&] {
    if (before) {
      qputenv("LC_ALL", *before);
    } else {
      qunsetenv("LC_ALL");
    }
    payout::SetNumberFormat(payout::NumberFormat{'.'});
  });
  qputenv("LC_ALL", "C");
  payout::SetNumberFormat(payout::NumberFormat{','});
  QEvent announcement(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &announcement);
  QCOMPARE(payout::CurrentNumberFormat().decimal_separator, '.');
}

PAYOUT_UI_TEST_MAIN(ApplicationTest)
#include "application_test.moc"

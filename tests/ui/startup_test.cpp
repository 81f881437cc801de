// Start-up without a display: the last-resort report and exit code 1, never an abort in Qt. The
// report's text itself is tested with the platform's rules (tests/platform).
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Each data row starts the built program as a child process with a chosen environment and
// arguments, and expects the same failure: a report on stderr and exit code 1.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutDisplay_data();
  void withoutDisplay();
};

void StartupTest::withoutDisplay_data() {
  QTest::addColumn<QStringList>("environment");
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("no display at all") << QStringList() << QStringList();
  QTest::newRow("no X server behind DISPLAY") << QStringList({"DISPLAY=:4711"}) << QStringList();
  QTest::newRow("no Wayland server")
      << QStringList({"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=none-4711",
                      "XDG_RUNTIME_DIR=/nonexistent"})
      << QStringList();
  QTest::newRow("no such platform plugin")
      << QStringList({"QT_QPA_PLATFORM=none4711"}) << QStringList();
  // The program takes no arguments: no Qt option reaches Qt.
  QTest::newRow("a Qt option is ignored")
      << QStringList() << QStringList({"-platform", "offscreen"});
}

void StartupTest::withoutDisplay() {
  QFETCH(QStringList, environment);
  QFETCH(QStringList, arguments);
  // The environment starts empty, so only PATH and the row's entries reach the child; with no
  // DISPLAY inherited, the first row runs with no display at all.
  QProcessEnvironment env;
  env.insert("PATH", qEnvironmentVariable("PATH"));
  for (const QString& entry : environment)
    env.insert(entry.section('=', 0, 0), entry.section('=', 1));
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(PAYOUT_RATE_BINARY), arguments);
  // A start-up that hangs makes the row fail after 20 seconds rather than stall the run.
  QVERIFY(program.waitForFinished(20000));
  // NormalExit rules out a crash or a signal such as an abort; the exit code then has to be
  // exactly 1.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 1);
  const QString errors = QString::fromUtf8(program.readAllStandardError());
  // The '$' makes the report the very end of stderr: a caption line, a module line with a 16-digit
  // hexadecimal address, then one sentence with no carriage return inside it, both ending in a
  // full stop and CRLF.
  static const QRegularExpression report(
      "Application Error\nException EOSError in module payout-rate at [0-9A-F]{16}\\.\r\n"
      "[^\r]+\\.\r\n$");
  QVERIFY2(report.match(errors).hasMatch(), qPrintable(errors));
}

// Only the child needs a display platform; the test process itself runs without a GUI.
QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"

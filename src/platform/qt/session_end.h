// The end of the user's session on Linux: SIGTERM and SIGHUP, which a session sends its programs
// when it ends, close the program's windows and end the message loop, as a log-off does.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace payout::platform::qt {

// While one exists, SIGTERM and SIGHUP close every top-level window and end every running event
// loop with 0, from the loop itself: the signal handler only writes a byte into a pipe that the
// loop watches. The previous handlers come back when it is destroyed.
class SessionEndSignals final : public QObject {
 public:
  SessionEndSignals();
  ~SessionEndSignals() override;

  SessionEndSignals(const SessionEndSignals&) = delete;
  SessionEndSignals& operator=(const SessionEndSignals&) = delete;

 private:
  void EndSession();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace payout::platform::qt

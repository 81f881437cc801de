// The application object on Qt: the message loop, the title, and the catch around every event.
#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/application.h"
#include "platform/current_exception.h"

namespace payout::platform::qt {

class Application final : public QApplication {
  Q_OBJECT

 public:
  // Qt sees only the program's name, never its command line, so no Qt option changes what the
  // program does. Qt's own high-DPI scaling is turned off: a widget's pixel is a screen pixel.
  // Throws EOSError when there is plainly no display; when Qt cannot open the one there is,
  // reports it as the last resort does and ends the process with exit code 1.
  explicit Application(const char* program_path);
  ~Application() override;

  static Application* Instance() noexcept;

  // The title that error boxes carry as their caption.
  void SetTitle(std::string title);
  const std::string& Title() const noexcept { return title_; }

  // Shows `main_form`, gives the program its icon once the window has drawn its first frame,
  // and runs the message loop until it is closed, or until SIGTERM or SIGHUP end the session.
  // Returns 0.
  int Run(QWidget& main_form);

  // No exception unwinds through Qt: one that escapes the handling of an event is shown here
  // with ShowErrorBox, and the event counts as handled.
  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;

 private:
  std::string title_;
};

// Runs `action` from the message loop once `window` has drawn its first frame (the paint has
// been handed to the display by then), or once it is minimised before drawing one. What the
// first frame does not need waits for this, so that neither we nor the window manager spend the
// time before it.
void AfterFirstFrame(QWidget& window, std::function<void()> action);

}  // namespace payout::platform::qt

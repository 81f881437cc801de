// The error box as every backend shows it (see ShowErrorBox in platform/application.h), written
// once over the few steps each toolkit does its own way.
#pragma once

#include <string>
#include <string_view>

#include "platform/error_caption.h"
#include "rules/error_text.h"

namespace payout::platform {

// `Host` is the backend's set of steps, as static members:
//   void CancelMouseCapture();     ends a drag or a half-done click, as a cancel-mode message does
//   std::string Title();           the application's title, UTF-8
//   Window ActiveWindow();         the active window, and the control with the focus, each held
//   Window FocusedControl();       so that one closed while the box is open is known to be gone
//   void ShowModal(const std::string& caption, const std::string& text);
//                                  the box itself, modal over the program's windows
//   void Activate(const Window&);  that window active again, unless it has gone
//   void Refocus(const Window&);   that control focused again, unless it has gone; the same
//                                  control again, so no AutoSelect: its text and selection stay
template <class Host>
void ShowErrorBoxOn(std::string_view message) {
  Host::CancelMouseCapture();
  const std::string caption = ErrorBoxCaption(Host::Title());
  const std::string text = ErrorBoxText(message);
  const auto window = Host::ActiveWindow();
  const auto focus = Host::FocusedControl();
  Host::ShowModal(caption, text);
  Host::Activate(window);
  Host::Refocus(focus);
}

}  // namespace payout::platform

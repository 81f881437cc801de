// Whether Qt will find a window system to open its windows on. Qt aborts the process in the
// application's constructor when it finds none, so we ask first.
#pragma once

#include <optional>
#include <string>

namespace payout::platform::qt {

// nullopt when the platform Qt will pick (QT_QPA_PLATFORM, else X11, or Wayland in a Wayland
// session) can be reached; else why not, for the error message. Connects to the X server to
// find out, so a DISPLAY that names no running server counts as no display.
std::optional<std::string> DisplayProblem();

}  // namespace payout::platform::qt

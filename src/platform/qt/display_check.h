// Whether Qt will find a window system to open its windows on. Qt aborts the process in the
// application's constructor when it finds none: we ask first what costs nothing, and the rest
// when Qt has given up.
#pragma once

#include <optional>
#include <string>

namespace payout::platform::qt {

enum class DisplayProbe {
  // From the environment and the file system alone: no DISPLAY, no Wayland socket. Costs
  // nothing, so it runs before every start.
  kWithoutConnecting,
  // Connects to the X server too, so a DISPLAY that names no running server counts as no
  // display. Costs a connection of its own, so it runs only once Qt has failed to start.
  kConnecting,
};

// nullopt when the platform Qt will pick (QT_QPA_PLATFORM, else X11, or Wayland in a Wayland
// session) looks reachable; else why not, for the error message.
std::optional<std::string> DisplayProblem(DisplayProbe probe);

}  // namespace payout::platform::qt

// Where a window opens: centred on the whole desktop at its first showing.
#pragma once

#include "platform/types.h"

namespace payout::platform {

// Top-left corner for a window of outer size `window` on a desktop of size `desktop`: half the
// difference, truncated toward zero, and never negative. The desktop's own origin is not added.
//   1024x768 desktop, 265x227 window -> (379, 270); 200x150 desktop -> (0, 0).
constexpr Point DesktopCentre(Size desktop, Size window) noexcept {
  const int left = (desktop.width - window.width) / 2;
  const int top = (desktop.height - window.height) / 2;
  return {left < 0 ? 0 : left, top < 0 ? 0 : top};
}

}  // namespace payout::platform

// Where the window opens: centred on the whole desktop, truncated toward zero, never off its
// top-left corner.
#include "platform/centring.h"

#include <gtest/gtest.h>

namespace payout::platform {
namespace {

// Each case expects the top-left corner at half the desktop-minus-window difference, truncated
// toward zero and never below zero; for 1024x768, (1024 − 265) / 2 = 379.5 gives 379 and (768 −
// 227) / 2 = 270.5 gives 270.
TEST(DesktopCentre, HalfTheDifferenceNeverNegative) {
  struct Case {
    const char* name;
    Size desktop, window;
    Point top_left;
  };
  // When the desktop is smaller, the negative half-difference becomes 0. For example, (200 − 265)
  // / 2 = −32.5 gives a left of 0.
  const Case cases[] = {
      {"1024x768", {1024, 768}, {265, 227}, {379, 270}},
      {"odd differences truncate", {800, 600}, {260, 201}, {270, 199}},
      {"two monitors side by side", {3840, 1080}, {265, 227}, {1787, 426}},
      {"exactly the window", {265, 227}, {265, 227}, {0, 0}},
      {"narrower: left 0", {200, 768}, {265, 227}, {0, 270}},
      {"lower: top 0", {1024, 100}, {265, 227}, {379, 0}},
      {"one pixel narrower: -1/2 truncates to 0", {264, 226}, {265, 227}, {0, 0}},
      {"both smaller", {100, 50}, {265, 227}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Point at = DesktopCentre(c.desktop, c.window);
    // A single loop covers every case, so the case name and the point actually returned go into
    // the failure message.
    EXPECT_EQ(at, c.top_left) << c.name << ": got (" << at.x << ", " << at.y << ")";
  }
}

}  // namespace
}  // namespace payout::platform

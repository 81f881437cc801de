// The search of the focus cycle, over the positions of the controls in tab order.
#pragma once

#include <functional>
#include <optional>

namespace payout::platform {

enum class Direction { kForward, kBackward };

// Walks the cycle of `count` controls one step at a time from `start` (nullopt: from before the
// first control going forward, after the last going backward), wrapping at either end, and
// returns the first position for which `can_take` holds. The start itself is tried last; nullopt
// when no control can take the focus.
//   count 4, start 1, forward, only 0 can take -> 0; start 1, none but 1 -> 1.
std::optional<int> FindNextInCycle(int count, std::optional<int> start, Direction direction,
                                   const std::function<bool(int)>& can_take);

}  // namespace payout::platform

/*
 * Finds the next focusable position in the tab cycle by stepping modulo count and wrapping.
 */
#include "platform/focus_cycle.h"

namespace payout::platform {

std::optional<int> FindNextInCycle(int count, std::optional<int> start, Direction direction,
                                   const std::function<bool(int)>& can_take) {
  if (count <= 0) return std::nullopt;
  const bool forward = direction == Direction::kForward;
  // Forward from nullopt starts at count - 1, so the first step wraps to 0; backward starts at 0
  // and first reaches count - 1.
  const int first = start.value_or(forward ? count - 1 : 0);
  int i = first;
  do {
    i = forward ? (i + 1) % count : (i + count - 1) % count;
    if (can_take(i)) return i;
  } while (i != first);
  return std::nullopt;
}

}  // namespace payout::platform

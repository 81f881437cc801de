#include "extended/round_pack.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace payout {
namespace {

// A 128-bit value from its two words.
Uint128 Wide(std::uint64_t high, std::uint64_t low) {
  return (static_cast<Uint128>(high) << 64) | low;
}

// Shifts within the low word, at the word boundary and past it: a tie is decided by the kept
// value's last bit, and any bit below the half (in the low word too) lifts it up.
TEST(ShiftRightToEven, TiesToEvenAcrossTheWords) {
  struct Case {
    Uint128 x;
    int shift;
    Uint128 expected;
  };
  const Case cases[] = {
      {10, 2, 2},                            // 2.5 -> 2
      {14, 2, 4},                            // 3.5 -> 4
      {11, 2, 3},                            // 2.75 -> 3
      {Wide(5, 1ULL << 63), 64, 6},          // 5.5 -> 6
      {Wide(4, 1ULL << 63), 64, 4},          // 4.5 -> 4
      {Wide(4, (1ULL << 63) + 1), 64, 5},    // just above 4.5
      {Wide(0x4, 0), 67, 0},                 // 0.5 -> 0
      {Wide(0x4, 1), 67, 1},                 // just above 0.5, by a bit of the low word
      {Wide(0xC, 0), 67, 2},                 // 1.5 -> 2
      {Wide(0x14, 0), 67, 2},                // 2.5 -> 2
      {Wide(0x14, 1), 67, 3},                // just above 2.5, its extra bit in the low word
      {Wide(~0ULL, ~0ULL), 64, Wide(1, 0)},  // carries into the high word
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ShiftRightToEven(c.x, c.shift) == c.expected)
        << "shift " << c.shift << " of " << static_cast<std::uint64_t>(c.x >> 64) << ":"
        << static_cast<std::uint64_t>(c.x);
  }
}

}  // namespace
}  // namespace payout

// "00" to "99": number texts are written two digits a step, from the last.
#pragma once

#include <array>
#include <cstdint>

namespace payout {

inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The two digits of x % 100.
//   DigitPair(1234) -> "34".
constexpr const char* DigitPair(std::uint64_t x) noexcept {
  return kDigitPairs.data() + 2 * (x % 100);
}

}  // namespace payout

// The field layouts of the 80-bit extended and the 32-bit single format with their special
// encodings, and the ties-to-even rule: every bit pattern and every rounding decision of the
// arithmetic is spelt here once.
#pragma once

#include <cstdint>

namespace payout {

// The 80-bit extended format: a 64-bit significand whose top bit is the explicit integer bit,
// then a 16-bit word of sign and 15-bit exponent biased by 16383.
namespace extended_bits {

inline constexpr int kExponentBias = 16383;
inline constexpr int kSignificandBits = 64;
inline constexpr int kMaxBiasedExponent = 0x7FFF;  // infinities and NaNs
inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr std::uint64_t kIntegerBit = 1ULL << 63;
inline constexpr std::uint64_t kQuietBit = 1ULL << 62;
// An infinity: the integer bit alone under the largest exponent.
inline constexpr std::uint64_t kInfinitySignificand = kIntegerBit;
// The unit's default NaN, the result of an invalid operation: negative and quiet.
inline constexpr std::uint64_t kDefaultNaNSignificand = kIntegerBit | kQuietBit;
inline constexpr std::uint16_t kDefaultNaNSignExponent = kMaxBiasedExponent | kSignBit;

}  // namespace extended_bits

// The 32-bit single format: a sign, an 8-bit exponent biased by 127 and 23 fraction bits.
namespace single {

inline constexpr int kBias = 127;
inline constexpr int kFractionBits = 23;
inline constexpr std::uint32_t kSignBit = 0x80000000U;
inline constexpr std::uint32_t kFractionMask = 0x007FFFFFU;
inline constexpr std::uint32_t kHiddenBit = 0x00800000U;
inline constexpr std::uint32_t kQuietBit = 0x00400000U;
inline constexpr int kMaxBiased = 0xFF;
// The largest exponent with a zero fraction; with the quiet bit, the quiet NaNs.
inline constexpr std::uint32_t kInfinityBits = static_cast<std::uint32_t>(kMaxBiased)
                                               << kFractionBits;
// The default NaN a refused operand narrows to: negative and quiet.
inline constexpr std::uint32_t kDefaultNaNBits = kSignBit | kInfinityBits | kQuietBit;

}  // namespace single

// Whether a value of `kept` units and a remainder `rest` (below 2 * half, where `half` is one
// half unit) rounds up to nearest, ties to even.
//   RoundsUpToEven(2, 2, 3) -> true (3.5 to 4); RoundsUpToEven(2, 2, 2) -> false (2.5 to 2).
template <typename Unsigned>
constexpr bool RoundsUpToEven(Unsigned rest, Unsigned half, Unsigned kept) noexcept {
  return rest > half || (rest == half && (kept & 1) != 0);
}

}  // namespace payout

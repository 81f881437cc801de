// The round-and-pack steps: the one place where a result of ours is rounded to nearest, ties to
// even, and packed into its format, the extended one and the single one.
#pragma once

#include <cstdint>

#include "extended/encoding.h"
#include "extended/extended.h"
#include "extended/fp_flags.h"

namespace payout {

// GCC and Clang have it on every processor we build for; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 Uint128;

// The round-to-nearest-even step. A value of (significand + extra / 2^64) units of its last
// place, the units given by the biased exponent as for Extended (the significand's top bit set
// for a normal value), is rounded to 64 bits, to nearest, ties to even, and packed. It sets the
// flags the unit sets with every exception masked: inexact; underflow for a tiny inexact result,
// tininess detected after rounding; overflow (with inexact) to an infinity. Below the normal
// range the result is a denormal, rounded once at its own last place.
//   RoundPack(false, 0x3FFF, 0x8000000000000000, 1ULL << 63, flags) -> 1.0 (a tie, to even).
inline Extended RoundPack(bool negative, std::int32_t biased, std::uint64_t significand,
                          std::uint64_t extra, FpFlags& flags) noexcept {
  constexpr std::uint64_t kHalf = 1ULL << 63;
  const std::uint16_t sign = negative ? Extended::kSignBit : 0;
  if (biased <= 0) {
    // Tiny unless the value rounds up to the smallest normal at 64 bits.
    const bool tiny = biased < 0 || significand != ~0ULL || extra < kHalf;
    const std::uint32_t shift = static_cast<std::uint32_t>(1 - biased);
    if (shift < 64) {
      extra = (significand << (64 - shift)) | (extra != 0 ? 1 : 0);
      significand >>= shift;
    } else {
      extra = (shift == 64 ? significand : 0) | ((shift == 64 ? extra : significand | extra) != 0);
      significand = 0;
    }
    if (extra != 0) {
      flags |= kFlagInexact;
      if (tiny) flags |= kFlagUnderflow;
      if (RoundsUpToEven(extra, kHalf, significand)) ++significand;
    }
    // A carry into the integer bit makes it the smallest normal, biased exponent 1.
    const std::uint16_t exponent = (significand & Extended::kIntegerBit) != 0 ? 1 : 0;
    return Extended::FromParts(significand, static_cast<std::uint16_t>(sign | exponent));
  }
  if (extra != 0) {
    flags |= kFlagInexact;
    if (RoundsUpToEven(extra, kHalf, significand)) {
      if (++significand == 0) {
        significand = Extended::kIntegerBit;
        ++biased;
      }
    }
  }
  if (biased >= Extended::kMaxBiasedExponent) {
    flags |= kFlagOverflow | kFlagInexact;
    return Extended::Infinity(negative);
  }
  return Extended::FromParts(significand, static_cast<std::uint16_t>(sign | biased));
}

// x / 2^shift rounded to an integer, to nearest, ties to even, for 1 <= shift < the width of
// x's type (64 or 128 bits).
//   ShiftRightToEven(10, 2) -> 2 (2.5 to even); ShiftRightToEven(14, 2) -> 4 (3.5 to even).
template <typename Unsigned>
constexpr Unsigned ShiftRightToEven(Unsigned x, int shift) noexcept {
  const Unsigned kept = x >> shift;
  const Unsigned rest = x & ((Unsigned{1} << shift) - 1);
  const Unsigned half = Unsigned{1} << (shift - 1);
  return kept + (RoundsUpToEven(rest, half, kept) ? 1 : 0);
}

// The single format's round-to-nearest-even step. A value of significand / 2^63 * 2^(biased -
// 127) (the significand's top bit set) is rounded to 24 bits and packed, with the flags the
// unit's store sets with every exception masked: inexact; underflow for a tiny inexact result,
// tininess detected after rounding; overflow (with inexact) to an infinity. Below 2^-126 the
// result is a denormal, rounded once at its own last place.
//   RoundPackSingle(false, 127, 0x8000000000000000, flags) -> the bits of 1.0f.
inline std::uint32_t RoundPackSingle(bool negative, std::int32_t biased, std::uint64_t significand,
                                     FpFlags& flags) noexcept {
  constexpr int kDropped = 64 - 1 - single::kFractionBits;  // 40 bits below the last place
  constexpr std::uint64_t kRoundMask = (1ULL << kDropped) - 1;
  constexpr std::uint64_t kHalf = 1ULL << (kDropped - 1);
  const std::uint32_t sign = negative ? single::kSignBit : 0;
  const auto overflow = [&] {
    flags |= kFlagOverflow | kFlagInexact;
    return sign | single::kInfinityBits;
  };
  if (biased >= single::kMaxBiased) return overflow();
  if (biased <= 0) {
    // Tiny unless the value rounds up to the smallest normal at 24 bits.
    const bool tiny = biased < 0 || significand < ~kRoundMask + kHalf;
    const auto shift = static_cast<std::uint32_t>(1 - biased);
    significand =
        shift < 64 ? (significand >> shift) | ((significand << (64 - shift)) != 0 ? 1 : 0) : 1;
    const std::uint64_t rest = significand & kRoundMask;
    std::uint64_t kept = significand >> kDropped;
    if (rest != 0) {
      flags |= kFlagInexact;
      if (tiny) flags |= kFlagUnderflow;
      if (RoundsUpToEven(rest, kHalf, kept)) ++kept;
    }
    // A carry into the hidden bit's place makes the smallest normal, whose encoding it is.
    return sign | static_cast<std::uint32_t>(kept);
  }
  const std::uint64_t rest = significand & kRoundMask;
  std::uint64_t kept = significand >> kDropped;
  if (rest != 0) {
    flags |= kFlagInexact;
    if (RoundsUpToEven(rest, kHalf, kept)) {
      if (++kept == 2ULL * single::kHiddenBit) {
        kept = single::kHiddenBit;
        if (++biased >= single::kMaxBiased) return overflow();
      }
    }
  }
  return sign | (static_cast<std::uint32_t>(biased) << single::kFractionBits) |
         (static_cast<std::uint32_t>(kept) & single::kFractionMask);
}

}  // namespace payout

// The 80-bit extended format and the 32-bit single format, bit by bit: the one place that knows
// their layouts, and the one round-to-nearest-even step every result of ours ends in.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "calc/fp_flags.h"

namespace payout {

// An 80-bit extended value as its fields: a 64-bit significand whose top bit is the explicit
// integer bit, a 15-bit exponent biased by 16383 and a sign. A normal value is
// significand * 2^(biased - 16383 - 63); biased 0 holds zero and the denormals, counted in units
// of 2^-16445; biased 0x7FFF the infinities (significand 2^63) and the NaNs.
//   Extended::FromParts(0x8000000000000000, 0x3FFF): 1.0.
// The layout in memory is the x87 unit's own: the significand, then sign and exponent.
class Extended {
 public:
  static constexpr int kExponentBias = 16383;
  static constexpr int kSignificandBits = 64;
  static constexpr int kMaxBiasedExponent = 0x7FFF;  // infinities and NaNs
  static constexpr std::uint16_t kSignBit = 0x8000;
  static constexpr std::uint64_t kIntegerBit = 1ULL << 63;
  static constexpr std::uint64_t kQuietBit = 1ULL << 62;

  constexpr Extended() noexcept = default;
  static constexpr Extended FromParts(std::uint64_t significand,
                                      std::uint16_t sign_exponent) noexcept {
    Extended x;
    x.significand_ = significand;
    x.sign_exponent_ = sign_exponent;
    return x;
  }
  // significand * 2^exponent for a significand with its top bit set; the caller keeps the
  // result within the normal range.
  //   Extended::Compose(0x8000000000000000, -63, false) -> 1.0.
  static constexpr Extended Compose(std::uint64_t significand, int exponent,
                                    bool negative) noexcept {
    return FromParts(significand,
                     static_cast<std::uint16_t>((exponent + kSignificandBits - 1 + kExponentBias) |
                                                (negative ? kSignBit : 0)));
  }
  static constexpr Extended Zero(bool negative = false) noexcept {
    return FromParts(0, negative ? kSignBit : 0);
  }
  static constexpr Extended One() noexcept { return FromParts(kIntegerBit, kExponentBias); }
  static constexpr Extended Infinity(bool negative = false) noexcept {
    return FromParts(kIntegerBit, kMaxBiasedExponent | (negative ? kSignBit : 0));
  }
  // The unit's default NaN, the result of an invalid operation: negative and quiet.
  static constexpr Extended DefaultNaN() noexcept {
    return FromParts(kIntegerBit | kQuietBit, kMaxBiasedExponent | kSignBit);
  }

  constexpr std::uint64_t Significand() const noexcept { return significand_; }
  constexpr std::uint16_t SignExponent() const noexcept { return sign_exponent_; }
  constexpr int BiasedExponent() const noexcept { return sign_exponent_ & kMaxBiasedExponent; }
  // e with 2^e <= |value| < 2^(e + 1), for a normal value.
  constexpr int Exponent() const noexcept { return BiasedExponent() - kExponentBias; }
  constexpr bool Negative() const noexcept { return (sign_exponent_ & kSignBit) != 0; }
  constexpr bool HasIntegerBit() const noexcept { return (significand_ & kIntegerBit) != 0; }

  constexpr bool IsZero() const noexcept { return BiasedExponent() == 0 && significand_ == 0; }
  // Zero and the denormals: the values below the smallest normal.
  constexpr bool IsBelowNormal() const noexcept { return BiasedExponent() == 0; }
  constexpr bool IsDenormal() const noexcept { return BiasedExponent() == 0 && significand_ != 0; }
  constexpr bool IsInfinity() const noexcept {
    return BiasedExponent() == kMaxBiasedExponent && significand_ == kIntegerBit;
  }
  constexpr bool IsNaN() const noexcept {
    return BiasedExponent() == kMaxBiasedExponent && HasIntegerBit() && significand_ != kIntegerBit;
  }
  constexpr bool IsSignalingNaN() const noexcept {
    return IsNaN() && (significand_ & kQuietBit) == 0;
  }
  // Encodings the unit refuses as operands: an exponent above zero without the integer bit
  // (unnormals, pseudo-infinities and pseudo-NaNs). Our operations never make them.
  constexpr bool IsUnsupported() const noexcept {
    return BiasedExponent() != 0 && !HasIntegerBit();
  }
  constexpr bool IsFinite() const noexcept {
    return BiasedExponent() != kMaxBiasedExponent && !IsUnsupported();
  }

  constexpr Extended Negated() const noexcept {
    return FromParts(significand_, static_cast<std::uint16_t>(sign_exponent_ ^ kSignBit));
  }
  constexpr Extended Magnitude() const noexcept {
    return FromParts(significand_, static_cast<std::uint16_t>(sign_exponent_ & ~kSignBit));
  }
  // Same encoding, bit for bit (so -0 differs from +0 and a NaN equals itself).
  constexpr bool SameBits(const Extended& other) const noexcept {
    return significand_ == other.significand_ && sign_exponent_ == other.sign_exponent_;
  }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

// The 32-bit single format: a sign, an 8-bit exponent biased by 127 and 23 fraction bits.
namespace single {

inline constexpr int kBias = 127;
inline constexpr std::uint32_t kSignBit = 0x80000000U;
inline constexpr std::uint32_t kFractionMask = 0x007FFFFFU;
inline constexpr std::uint32_t kQuietBit = 0x00400000U;
inline constexpr int kMaxBiased = 0xFF;

// The builtin behind std::bit_cast, which emscripten's C++ library does not have yet.
inline std::uint32_t BitsOf(float value) noexcept {
  return __builtin_bit_cast(std::uint32_t, value);
}
inline float FromBits(std::uint32_t bits) noexcept { return __builtin_bit_cast(float, bits); }
constexpr int BiasedExponent(std::uint32_t bits) noexcept {
  return static_cast<int>((bits >> 23) & 0xFF);
}

}  // namespace single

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
      if (extra > kHalf || (extra == kHalf && (significand & 1) != 0)) ++significand;
    }
    // A carry into the integer bit makes it the smallest normal, biased exponent 1.
    const std::uint16_t exponent = (significand & Extended::kIntegerBit) != 0 ? 1 : 0;
    return Extended::FromParts(significand, static_cast<std::uint16_t>(sign | exponent));
  }
  if (extra != 0) {
    flags |= kFlagInexact;
    if (extra > kHalf || (extra == kHalf && (significand & 1) != 0)) {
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

// x / 2^shift rounded to an integer, to nearest, ties to even, for 1 <= shift <= 63.
//   ShiftRightToEven(10, 2) -> 2 (2.5 to even); ShiftRightToEven(14, 2) -> 4 (3.5 to even).
constexpr std::uint64_t ShiftRightToEven(std::uint64_t x, int shift) noexcept {
  const std::uint64_t kept = x >> shift;
  const std::uint64_t rest = x & ((1ULL << shift) - 1);
  const std::uint64_t half = 1ULL << (shift - 1);
  return kept + (rest > half || (rest == half && (kept & 1) != 0) ? 1 : 0);
}

}  // namespace payout

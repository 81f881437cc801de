// The 80-bit extended value as its fields, and the single format's bits: the types every
// operation works on, and the only way code outside src/extended takes a value's bits apart (a
// long double's too, where it is this format). The layouts and special encodings themselves are
// spelt once, in encoding.h.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "extended/encoding.h"

namespace payout {

// Where the platform's long double is this format (x86 with GCC, Clang or mingw-w64), its bytes
// are an Extended's: the significand, then sign and exponent.
inline constexpr bool kLongDoubleIsExtended =
    LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(long double) >= 10;

// An 80-bit extended value as its fields: a 64-bit significand whose top bit is the explicit
// integer bit, a 15-bit exponent biased by 16383 and a sign. A normal value is
// significand * 2^(biased - 16383 - 63); biased 0 holds zero and the denormals, counted in units
// of 2^-16445; biased 0x7FFF the infinities (significand 2^63) and the NaNs.
//   Extended::FromParts(0x8000000000000000, 0x3FFF): 1.0.
// The layout in memory is the x87 unit's own: the significand, then sign and exponent.
class Extended {
 public:
  static constexpr int kExponentBias = extended_bits::kExponentBias;
  static constexpr int kSignificandBits = extended_bits::kSignificandBits;
  static constexpr int kMaxBiasedExponent = extended_bits::kMaxBiasedExponent;
  static constexpr std::uint16_t kSignBit = extended_bits::kSignBit;
  static constexpr std::uint64_t kIntegerBit = extended_bits::kIntegerBit;
  static constexpr std::uint64_t kQuietBit = extended_bits::kQuietBit;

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
    return FromParts(extended_bits::kInfinitySignificand,
                     kMaxBiasedExponent | (negative ? kSignBit : 0));
  }
  // The unit's default NaN, the result of an invalid operation: negative and quiet.
  static constexpr Extended DefaultNaN() noexcept {
    return FromParts(extended_bits::kDefaultNaNSignificand, extended_bits::kDefaultNaNSignExponent);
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
    return BiasedExponent() == kMaxBiasedExponent &&
           significand_ == extended_bits::kInfinitySignificand;
  }
  constexpr bool IsNaN() const noexcept {
    return BiasedExponent() == kMaxBiasedExponent && HasIntegerBit() &&
           significand_ != extended_bits::kInfinitySignificand;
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
  // A long double's fields, read from its bytes, and the long double of these fields: only
  // where kLongDoubleIsExtended.
  static Extended OfLongDouble(long double value) noexcept {
    static_assert(sizeof(long double) >= 10);
    Extended x;
    std::memcpy(&x.significand_, &value, sizeof x.significand_);
    std::memcpy(&x.sign_exponent_, reinterpret_cast<const unsigned char*>(&value) + 8,
                sizeof x.sign_exponent_);
    return x;
  }
  long double AsLongDouble() const noexcept {
    long double out = 0;
    std::memcpy(&out, &significand_, sizeof significand_);
    std::memcpy(reinterpret_cast<unsigned char*>(&out) + 8, &sign_exponent_, sizeof sign_exponent_);
    return out;
  }

  // Same encoding, bit for bit (so -0 differs from +0 and a NaN equals itself).
  constexpr bool SameBits(const Extended& other) const noexcept {
    return significand_ == other.significand_ && sign_exponent_ == other.sign_exponent_;
  }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

namespace single {

// The builtin behind std::bit_cast, which emscripten's C++ library does not have yet.
inline std::uint32_t BitsOf(float value) noexcept {
  return __builtin_bit_cast(std::uint32_t, value);
}
inline float FromBits(std::uint32_t bits) noexcept { return __builtin_bit_cast(float, bits); }
constexpr int BiasedExponent(std::uint32_t bits) noexcept {
  return static_cast<int>((bits >> kFractionBits) & kMaxBiased);
}

}  // namespace single

}  // namespace payout

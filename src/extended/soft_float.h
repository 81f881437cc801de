// The 80-bit extended arithmetic in integer registers: the same results and the same flags as
// the x87 unit under precision 64, round to nearest and every exception masked, on any
// processor. Each operation ORs the flags it raises into `flags`.
//
// The unit's rules that shape the code: a refused encoding (an unnormal) or a signalling NaN
// operand raises invalid first; a NaN operand then decides the result ahead of every other
// exception (the quieted NaN with the larger significand, a quiet one before a signalling one);
// then invalid arithmetic (0 / 0, inf - inf, 0 * inf) gives the default NaN, and division by zero
// an infinity; a denormal operand raises denormal; the result rounds once, tininess detected
// after rounding, underflow reported only together with inexact.
#pragma once

#include <cstdint>
#include <utility>

#include "extended/encoding.h"
#include "extended/extended.h"
#include "extended/round_pack.h"

namespace payout::soft {

namespace detail {

// A finite value as sign, biased exponent and significand with its top bit set (a denormal is
// normalised into an exponent below 1); zero has significand 0.
struct Unpacked {
  bool negative;
  std::int32_t biased;
  std::uint64_t significand;
};

inline Unpacked Unpack(const Extended& x) noexcept {
  const std::uint64_t s = x.Significand();
  const int biased = x.BiasedExponent();
  if (biased != 0 || s == 0) return {x.Negative(), biased, s};
  // Denormals (and pseudo-denormals) count in units of the smallest normal's exponent.
  const int shift = __builtin_clzll(s);
  return {x.Negative(), 1 - shift, s << shift};
}

// The NaN result of an operation with a NaN operand; raises invalid for a signalling one.
inline Extended PropagateNaN(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  if (a.IsSignalingNaN() || b.IsSignalingNaN()) flags |= kFlagInvalid;
  const auto quiet = [](const Extended& x) {
    return Extended::FromParts(x.Significand() | Extended::kQuietBit, x.SignExponent());
  };
  if (!b.IsNaN()) return quiet(a);
  if (!a.IsNaN()) return quiet(b);
  // A quiet NaN before a signalling one; between two of a kind, the larger significand.
  if (a.IsSignalingNaN() != b.IsSignalingNaN()) return a.IsSignalingNaN() ? quiet(b) : quiet(a);
  if (a.Significand() != b.Significand()) {
    return quiet(a.Significand() > b.Significand() ? a : b);
  }
  return quiet(a.Negative() ? b : a);
}

// Refused encodings and NaNs: true when they decide the result of a two-operand operation.
inline bool SpecialOperands(const Extended& a, const Extended& b, FpFlags& flags,
                            Extended& result) noexcept {
  if (a.IsUnsupported() || b.IsUnsupported()) {
    flags |= kFlagInvalid;
    result = Extended::DefaultNaN();
    return true;
  }
  if (a.IsNaN() || b.IsNaN()) {
    result = PropagateNaN(a, b, flags);
    return true;
  }
  return false;
}

inline void NoteDenormals(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  if (a.IsDenormal() || b.IsDenormal()) flags |= kFlagDenormal;
}

// (high, low) >> count, the bits shifted out ORed into the lowest bit.
inline Uint128 ShiftRightJam(Uint128 x, std::uint32_t count) noexcept {
  if (count == 0) return x;
  if (count >= 128) return x != 0 ? 1 : 0;
  return (x >> count) | ((x << (128 - count)) != 0 ? 1 : 0);
}

// a * 2^64 + b divided by d, for a < d: the 64-bit quotient and the remainder.
inline std::uint64_t Divide128(std::uint64_t a, std::uint64_t b, std::uint64_t d,
                               std::uint64_t& remainder) noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  std::uint64_t q;
  asm("divq %4" : "=a"(q), "=d"(remainder) : "a"(b), "d"(a), "rm"(d));
  return q;
#else
  const Uint128 n = (static_cast<Uint128>(a) << 64) | b;
  remainder = static_cast<std::uint64_t>(n % d);
  return static_cast<std::uint64_t>(n / d);
#endif
}

// Rounds a 128-bit magnitude (not zero), scaled so that its top 64 bits are in units of the last
// place of `biased` when its top bit is set, and packs it.
inline Extended RoundPack128(bool negative, std::int32_t biased, Uint128 magnitude,
                             FpFlags& flags) noexcept {
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  const int shift = high != 0 ? __builtin_clzll(high)
                              : 64 + __builtin_clzll(static_cast<std::uint64_t>(magnitude));
  magnitude <<= shift;
  return RoundPack(negative, biased - shift, static_cast<std::uint64_t>(magnitude >> 64),
                   static_cast<std::uint64_t>(magnitude), flags);
}

// a + b for two finite values.
inline Extended AddFinite(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  if (y.significand == 0) {
    // -0 only from -0 + -0; a denormal comes back as it is.
    if (x.significand == 0) return Extended::Zero(x.negative && y.negative);
    return RoundPack(x.negative, x.biased, x.significand, 0, flags);
  }
  if (x.significand == 0) return RoundPack(y.negative, y.biased, y.significand, 0, flags);
  if (x.biased < y.biased || (x.biased == y.biased && x.significand < y.significand)) {
    std::swap(x, y);  // the larger magnitude first: its sign is the result's
  }
  // 62 spare bits below the larger significand keep a difference of nearby values exact; the
  // bits of a far smaller one shifted past them only need to be known as not zero.
  const Uint128 big = static_cast<Uint128>(x.significand) << 62;
  const Uint128 small = ShiftRightJam(static_cast<Uint128>(y.significand) << 62,
                                      static_cast<std::uint32_t>(x.biased - y.biased));
  if (x.negative == y.negative) return RoundPack128(x.negative, x.biased + 2, big + small, flags);
  const Uint128 difference = big - small;
  if (difference == 0) return Extended::Zero(false);  // x - x is +0 to nearest
  return RoundPack128(x.negative, x.biased + 2, difference, flags);
}

}  // namespace detail

inline Extended Add(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  Extended result;
  if (detail::SpecialOperands(a, b, flags, result)) return result;
  if (a.IsInfinity() || b.IsInfinity()) {
    if (a.IsInfinity() && b.IsInfinity() && a.Negative() != b.Negative()) {
      flags |= kFlagInvalid;
      return Extended::DefaultNaN();
    }
    detail::NoteDenormals(a, b, flags);
    return a.IsInfinity() ? a : b;
  }
  detail::NoteDenormals(a, b, flags);
  return detail::AddFinite(a, b, flags);
}

inline Extended Subtract(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  Extended result;
  if (detail::SpecialOperands(a, b, flags, result)) return result;
  return Add(a, b.Negated(), flags);
}

inline Extended Multiply(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  Extended result;
  if (detail::SpecialOperands(a, b, flags, result)) return result;
  const bool negative = a.Negative() != b.Negative();
  if (a.IsInfinity() || b.IsInfinity()) {
    if (a.IsZero() || b.IsZero()) {
      flags |= kFlagInvalid;
      return Extended::DefaultNaN();
    }
    detail::NoteDenormals(a, b, flags);
    return Extended::Infinity(negative);
  }
  detail::NoteDenormals(a, b, flags);
  if (a.IsZero() || b.IsZero()) return Extended::Zero(negative);
  const detail::Unpacked x = detail::Unpack(a);
  const detail::Unpacked y = detail::Unpack(b);
  const Uint128 product = static_cast<Uint128>(x.significand) * y.significand;
  // product * 2^(x + y - 2 * bias - 126): its top 64 bits at bit 64 make biased x + y - bias + 1.
  return detail::RoundPack128(negative, x.biased + y.biased - Extended::kExponentBias + 1, product,
                              flags);
}

inline Extended Divide(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  Extended result;
  if (detail::SpecialOperands(a, b, flags, result)) return result;
  const bool negative = a.Negative() != b.Negative();
  if (a.IsInfinity()) {
    if (b.IsInfinity()) {
      flags |= kFlagInvalid;
      return Extended::DefaultNaN();
    }
    detail::NoteDenormals(a, b, flags);
    return Extended::Infinity(negative);
  }
  if (b.IsInfinity()) {
    detail::NoteDenormals(a, b, flags);
    return Extended::Zero(negative);
  }
  if (b.IsZero()) {
    if (a.IsZero()) {
      flags |= kFlagInvalid;
      return Extended::DefaultNaN();
    }
    flags |= kFlagZeroDivide;
    return Extended::Infinity(negative);
  }
  detail::NoteDenormals(a, b, flags);
  if (a.IsZero()) return Extended::Zero(negative);
  const detail::Unpacked x = detail::Unpack(a);
  const detail::Unpacked y = detail::Unpack(b);
  // A 64-bit quotient with its top bit set: x * 2^64 / y when x < y, else x * 2^63 / y.
  std::uint64_t remainder;
  std::uint64_t quotient;
  std::int32_t biased = x.biased - y.biased + Extended::kExponentBias;
  if (x.significand < y.significand) {
    quotient = detail::Divide128(x.significand, 0, y.significand, remainder);
    --biased;
  } else {
    quotient = detail::Divide128(x.significand >> 1, x.significand << 63, y.significand, remainder);
  }
  // The remainder as the fraction past the last place: only its relation to one half and
  // whether it is zero matter, for rounding here and for the sticky bit of a denormal shift.
  std::uint64_t extra = 0;
  if (remainder != 0) {
    const std::uint64_t rest = y.significand - remainder;
    extra = remainder > rest ? (1ULL << 63) + 1 : remainder == rest ? 1ULL << 63 : 1;
  }
  return RoundPack(negative, biased, quotient, extra, flags);
}

// To the integer nearest, ties to even (the unit's frndint under round to nearest).
inline Extended RoundToInteger(const Extended& x, FpFlags& flags) noexcept {
  if (x.IsUnsupported()) {
    flags |= kFlagInvalid;
    return Extended::DefaultNaN();
  }
  if (x.IsNaN()) return detail::PropagateNaN(x, x, flags);
  if (x.IsInfinity() || x.IsZero()) return x;
  if (x.IsDenormal()) flags |= kFlagDenormal;
  const detail::Unpacked u = detail::Unpack(x);
  // Bits of the significand below the units' place.
  const std::int32_t fraction_bits = Extended::kExponentBias + 63 - u.biased;
  if (fraction_bits <= 0) return x;
  if (fraction_bits > 64) {
    flags |= kFlagInexact;
    return Extended::Zero(u.negative);
  }
  std::uint64_t kept;
  std::uint64_t rest;
  std::uint64_t half;
  if (fraction_bits == 64) {
    kept = 0;
    rest = u.significand;
    half = 1ULL << 63;
  } else {
    kept = u.significand >> fraction_bits;
    rest = u.significand & ((1ULL << fraction_bits) - 1);
    half = 1ULL << (fraction_bits - 1);
  }
  if (rest == 0) return x;
  flags |= kFlagInexact;
  if (RoundsUpToEven(rest, half, kept)) ++kept;
  if (kept == 0) return Extended::Zero(u.negative);
  const int shift = __builtin_clzll(kept);
  return Extended::Compose(kept << shift, -shift, u.negative);
}

enum class Ordering { kLess, kEqual, kGreater, kUnordered };

// A quiet comparison (the unit's fucomi): NaNs are unordered, only a signalling one or a refused
// encoding raises invalid; -0 equals +0.
inline Ordering Compare(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  if (a.IsUnsupported() || b.IsUnsupported()) {
    flags |= kFlagInvalid;
    return Ordering::kUnordered;
  }
  if (a.IsNaN() || b.IsNaN()) {
    if (a.IsSignalingNaN() || b.IsSignalingNaN()) flags |= kFlagInvalid;
    return Ordering::kUnordered;
  }
  detail::NoteDenormals(a, b, flags);
  if (a.IsZero() && b.IsZero()) return Ordering::kEqual;
  const auto key = [](const Extended& x) {
    // Finite values and infinities in the order of their magnitude; pseudo-denormals compare
    // by their value.
    const detail::Unpacked u = detail::Unpack(x);
    return (static_cast<Uint128>(static_cast<std::uint32_t>(u.biased + 64)) << 64) | u.significand;
  };
  if (a.IsZero() || b.IsZero() || a.Negative() != b.Negative()) {
    const bool a_below = a.IsZero() ? !b.Negative() : a.Negative();
    return a_below ? Ordering::kLess : Ordering::kGreater;
  }
  const Uint128 ka = key(a);
  const Uint128 kb = key(b);
  if (ka == kb) return Ordering::kEqual;
  return (ka < kb) != a.Negative() ? Ordering::kLess : Ordering::kGreater;
}

// A single-precision value, exactly; raises denormal for a denormal and invalid for a signalling
// NaN, which it quiets.
inline Extended FromSingle(float value, FpFlags& flags) noexcept {
  const std::uint32_t bits = single::BitsOf(value);
  const bool negative = (bits & single::kSignBit) != 0;
  const std::uint16_t sign = negative ? Extended::kSignBit : 0;
  const int biased = single::BiasedExponent(bits);
  const std::uint32_t fraction = bits & single::kFractionMask;
  if (biased == single::kMaxBiased) {
    if (fraction == 0) return Extended::Infinity(negative);
    if ((fraction & single::kQuietBit) == 0) flags |= kFlagInvalid;
    return Extended::FromParts(
        Extended::kIntegerBit | Extended::kQuietBit | (static_cast<std::uint64_t>(fraction) << 40),
        static_cast<std::uint16_t>(sign | Extended::kMaxBiasedExponent));
  }
  if (biased == 0) {
    if (fraction == 0) return Extended::Zero(negative);
    flags |= kFlagDenormal;
    const int top = 63 - __builtin_clzll(fraction);  // fraction * 2^-149
    return Extended::FromParts(
        static_cast<std::uint64_t>(fraction) << (63 - top),
        static_cast<std::uint16_t>(sign | (Extended::kExponentBias - 149 + top)));
  }
  return Extended::FromParts(
      (static_cast<std::uint64_t>(fraction | single::kHiddenBit)) << 40,
      static_cast<std::uint16_t>(sign | (biased - single::kBias + Extended::kExponentBias)));
}

// An integer, exactly.
constexpr Extended FromInteger(std::uint64_t n) noexcept {
  if (n == 0) return Extended::Zero();
  const int shift = __builtin_clzll(n);
  return Extended::Compose(n << shift, -shift, false);
}

// To the nearest single-precision value, ties to even, with the unit's flags: overflow to an
// infinity, denormals below 2^-126 (underflow when tiny after rounding and inexact), NaNs
// quieted with the top of their significand; a denormal source raises no denormal flag.
inline float ToSingle(const Extended& x, FpFlags& flags) noexcept {
  const bool negative = x.Negative();
  const std::uint32_t sign = negative ? single::kSignBit : 0;
  if (x.IsUnsupported()) {
    flags |= kFlagInvalid;
    return single::FromBits(single::kDefaultNaNBits);
  }
  if (x.IsNaN()) {
    if (x.IsSignalingNaN()) flags |= kFlagInvalid;
    return single::FromBits(
        sign | single::kInfinityBits | single::kQuietBit |
        static_cast<std::uint32_t>((x.Significand() >> 40) & single::kFractionMask));
  }
  if (x.IsInfinity()) return single::FromBits(sign | single::kInfinityBits);
  // The unit's store raises no denormal flag for a denormal source.
  if (x.IsZero()) return single::FromBits(sign);
  const detail::Unpacked u = detail::Unpack(x);
  return single::FromBits(RoundPackSingle(
      negative, u.biased - Extended::kExponentBias + single::kBias, u.significand, flags));
}

}  // namespace payout::soft

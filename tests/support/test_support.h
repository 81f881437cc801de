// Helpers shared by the core tests: references through the platform's long double, exact value
// printing and checks of the unit's state.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "extended/float_env.h"
#include "extended/precision.h"
#include "extended/round_pack.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define PAYOUT_TEST_HAS_X87 1
#include "extended/x87_float.h"
#else
#define PAYOUT_TEST_HAS_X87 0
#endif

namespace payout::testing {

// A Working value as the platform's long double: the x87 type itself, or IEEE quad, which
// holds every 80-bit value exactly.
inline long double ToLongDouble(Working x) {
#if LDBL_MANT_DIG == 64
  return x.AsLongDouble();
#else
  const long double sign = x.Negative() ? -1.0L : 1.0L;
  if (x.IsNaN() || x.IsUnsupported()) return sign * __builtin_nanl("");
  if (x.IsInfinity()) return sign * __builtin_infl();
  const int exponent = x.IsBelowNormal() ? 1 : x.BiasedExponent();
  return sign * std::ldexp(static_cast<long double>(x.Significand()),
                           exponent - Extended::kExponentBias - 63);
#endif
}

// The Working value nearest to a long double: its own bits on the x87 type, else rounded once
// to 64 bits, ties to even.
inline Working FromLongDouble(long double v) {
#if LDBL_MANT_DIG == 64
  return Extended::OfLongDouble(v);
#else
  const bool negative = std::signbit(v);
  if (std::isnan(v)) {
    const Extended quiet = Extended::DefaultNaN();
    return negative ? quiet : quiet.Magnitude();
  }
  if (std::isinf(v)) return Extended::Infinity(negative);
  if (v == 0) return Extended::Zero(negative);
  int e = 0;
  const long double m = std::frexp(std::fabs(v), &e);  // v = m * 2^e, 0.5 <= m < 1
  const long double scaled = std::ldexp(m, 64);
  const auto high = static_cast<std::uint64_t>(scaled);
  const auto low =
      static_cast<std::uint64_t>(std::ldexp(scaled - static_cast<long double>(high), 64));
  FpFlags ignored = 0;
  return RoundPack(negative, e - 1 + Extended::kExponentBias, high, low, ignored);
#endif
}

// Reference arithmetic for expected values: the unit itself where there is one, so that the
// software model is checked against it; the model elsewhere, itself checked against MPFR.
#if PAYOUT_TEST_HAS_X87
namespace reference = payout::x87;
#else
namespace reference = payout::soft;
#endif
inline Working Add(Working a, Working b) {
  FpFlags f = 0;
  return reference::Add(a, b, f);
}
inline Working Mul(Working a, Working b) {
  FpFlags f = 0;
  return reference::Multiply(a, b, f);
}
inline Working Div(Working a, Working b) {
  FpFlags f = 0;
  return reference::Divide(a, b, f);
}

// Short for the tables: a literal's nearest Working value.
inline Working W(long double v) { return FromLongDouble(v); }

// "%.25Lg" and "%La" of a value, for failure messages and digit-prefix checks.
inline std::string Digits(Working value, int significant = 25) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%.*Lg", significant, ToLongDouble(value));
  return buffer;
}

inline std::string Hex(Working value) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04X:%016llX", value.SignExponent(),
                static_cast<unsigned long long>(value.Significand()));
  return buffer;
}
inline std::string Hex(Odds value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(single::BitsOf(value)));
  return buffer;
}

// True when bits and sign agree (so -0 differs from 0).
inline bool SameBits(Working a, Working b) { return a.SameBits(b); }

// The x87 build leaves no error flag pending and its working control word loaded; the software
// model has no state to leave.
inline bool ErrorFlagsClear() {
#if PAYOUT_EXTENDED_X87
  return (x87::StatusWord() & kErrorFlags) == 0 && x87::ControlWord() == x87::kWorkingControlWord;
#else
  return true;
#endif
}

}  // namespace payout::testing

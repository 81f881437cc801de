// Working precision and the Odds type: the two number formats the arithmetic uses, and the
// implementation of the working precision this build computes with.
#pragma once

#include <cfloat>

#include "extended/extended.h"

#if PAYOUT_EXTENDED_X87
#include "extended/x87_float.h"
#else
#include "extended/soft_float.h"
#endif

namespace payout {

static_assert(FLT_MANT_DIG == 24, "IEEE single precision float required");

// Every intermediate result is an 80-bit extended value (64-bit significand, round to nearest,
// ties to even), and the digits the window shows depend on it.
using Working = Extended;
using Odds = float;

// The operations on Working values, chosen when the library is built: the x87 unit itself, or
// the software model that gives the same bits and flags on any processor.
#if PAYOUT_EXTENDED_X87
namespace ext = x87;
inline constexpr const char kArithmeticName[] = "x87";
#else
namespace ext = soft;
inline constexpr const char kArithmeticName[] = "software";
#endif

// An Odds value in working precision, exactly (a denormal raises only the silent flag).
//   Widen(0.5f) -> 0.5.
inline Working Widen(Odds x) noexcept {
  FpFlags ignored = 0;
  return ext::FromSingle(x, ignored);
}

}  // namespace payout

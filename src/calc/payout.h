// The two formulas of the market: payout rate and odds converted to a target rate.
//
// Every step is one operation rounded to the working precision, in the order given; the first
// step that faults raises its error kind (EZeroDivide, EInvalidOp, EOverflow) and no later step
// runs. The unit (in the x87 build) is reset before the error travels on.
#pragma once

#include "extended/fp_flags.h"
#include "extended/precision.h"

namespace payout {

[[noreturn]] void RaiseErrorFlags(FpFlags flags);

// Raises the error kind of the first error flag in `flags`, if any: invalid operation, then
// division by zero, then overflow. The unit is reset first, so the next command starts clean.
inline void RaiseOnErrorFlags(FpFlags flags) {
  if ((flags & kErrorFlags) != 0) [[unlikely]] {
    RaiseErrorFlags(flags);
  }
}

// The Odds value nearest to x (round to nearest, ties to even). Tiny values become subnormal or
// zero silently; |x| >= 2^128 - 2^103 raises EOverflow.
//   NarrowToOdds(3.4028235e38) -> FLT_MAX, NarrowToOdds(1e39) -> EOverflow.
Odds NarrowToOdds(Working x);

// 1 / ((1/win + 1/draw) + 1/loss), narrowed to an Odds value. A zero input raises EZeroDivide
// at the division by it.
//   PayoutRate(2.10f, 3.20f, 3.40f) -> 0.923524677753448486328125f (shown as 0.9235).
Odds PayoutRate(Odds win, Odds draw, Odds loss);

// (odds * target) / rate: the product is exact, the quotient rounded once and not narrowed.
// rate 0 raises EZeroDivide, or EInvalidOp when odds or target is zero too.
//   ConvertOdds(1.35f, 0.895f, 0.9f) -> 1.3425000306632786748... (shown as 1.343).
Working ConvertOdds(Odds odds, Odds target, Odds rate);

}  // namespace payout

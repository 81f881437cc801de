#include "calc/payout.h"

#include "errors/errors.h"
#include "extended/float_env.h"

namespace payout {

void RaiseErrorFlags(FpFlags flags) {
  InitFloatEnvironment();
  if (flags & kFlagInvalid) throw EInvalidOp();
  if (flags & kFlagZeroDivide) throw EZeroDivide();
  throw EOverflow();
}

// An Odds value enters a step widened exactly (Widen); the widening is no step of its own.
// Each step is one rounded operation with its own flags: the step that faults raises its error
// before the next one runs. Checking costs a test of a register; the flags are never cleared
// nor read from a unit in the software model.

Odds NarrowToOdds(Working x) {
  FpFlags flags = 0;
  const Odds narrowed = ext::ToSingle(x, flags);
  RaiseOnErrorFlags(flags);
  return narrowed;
}

Odds PayoutRate(Odds win, Odds draw, Odds loss) {
  constexpr Working kOne = Extended::One();
  FpFlags flags = 0;
  const Working t = ext::Divide(kOne, Widen(win), flags);
  RaiseOnErrorFlags(flags);
  const Working u = ext::Divide(kOne, Widen(draw), flags);
  RaiseOnErrorFlags(flags);
  Working s = ext::Add(t, u, flags);
  RaiseOnErrorFlags(flags);
  const Working v = ext::Divide(kOne, Widen(loss), flags);
  RaiseOnErrorFlags(flags);
  s = ext::Add(s, v, flags);
  RaiseOnErrorFlags(flags);
  const Working q = ext::Divide(kOne, s, flags);
  RaiseOnErrorFlags(flags);
  return NarrowToOdds(q);
}

Working ConvertOdds(Odds odds, Odds target, Odds rate) {
  FpFlags flags = 0;
  const Working p = ext::Multiply(Widen(odds), Widen(target), flags);
  RaiseOnErrorFlags(flags);
  const Working r = ext::Divide(p, Widen(rate), flags);
  RaiseOnErrorFlags(flags);
  return r;
}

}  // namespace payout

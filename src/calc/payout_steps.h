// The formulas run one checked step at a time: the path that finds which step faulted. The
// formulas of payout.h check the unit's flags once and come here only when a fault flag is set;
// the tests run both paths over the same cases.
#pragma once

#include "calc/precision.h"

namespace payout::steps {

// Each step clears the flags, runs one rounded operation and raises the error of a fault flag
// right after it, so the first faulting step raises and no later step runs.
Odds NarrowToOdds(Working x);
Odds PayoutRate(Odds win, Odds draw, Odds loss);
Working ConvertOdds(Odds odds, Odds target, Odds rate);

}  // namespace payout::steps

// Working precision and the Odds type: the two number formats the arithmetic uses.
#pragma once

#include <cfloat>

namespace payout {

// Every intermediate result is an x87 extended value (64-bit significand, round to nearest),
// and the digits the window shows depend on it: refuse to build anywhere else.
static_assert(LDBL_MANT_DIG == 64, "x87 80-bit long double required");
static_assert(FLT_MANT_DIG == 24, "IEEE single precision float required");

using Working = long double;
using Odds = float;

}  // namespace payout

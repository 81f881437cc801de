// The calculator and the market library as calls for other languages' packages (the Python and
// the npm package wrap these; neither computes or words anything of its own).
//
// Box texts in, box texts out, through the window's own box set and commands; markets as
// contiguous row-major arrays (one market a row) read in place, the answers written into arrays
// the caller owns. No binding type appears here, so each package keeps only its conversions.
#pragma once

#include "library/box_calls.h"
#include "library/market_calls.h"
#include "library/number_text.h"

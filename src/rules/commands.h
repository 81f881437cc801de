// The compute and convert commands over a box set.
//
// Both catch nothing: an error (EConvertError, EZeroDivide, EInvalidOp, EOverflow) leaves the
// command at once and every box keeps the text it has at that moment.
#pragma once

#include <optional>

#include "numtext/number_format.h"
#include "rules/box_set.h"

namespace payout {

// What the compute command did: nullopt when it wrote the rate, else the first of Edit1..Edit3
// whose text does not sort after "0", at which it ended silently with no box changed.
using ComputeOutcome = std::optional<Box>;

// Tests Edit1, Edit2, Edit3 with IsAboveZeroText; then reads each again and narrows
// TextToNumber of it; then writes FormatFixed(PayoutRate(win, draw, loss), "0.0000") to Edit4.
//   Edit1..3 = "2.10", "3.20", "3.40" -> Edit4 = "0.9235".
ComputeOutcome RunCompute(BoxSet& boxes);
// With the given separator rather than the current one: a caller that runs commands on several
// threads, each with its own separator, never touches the shared setting.
ComputeOutcome RunCompute(BoxSet& boxes, NumberFormat format);

// Reads rate (Edit4), target (Edit5) and the three odds, each narrowed to an Odds value; then
// writes FormatFixed(ConvertOdds(odds, target, rate), "0.000") to Edit6, Edit7, Edit8, each box
// right after its own value. Unlike RunCompute it tests no box first: an empty Edit4 raises
// EConvertError.
//   Edit4 = "0.9235", Edit5 = "0.895", odds as above -> "2.035", "3.101", "3.295".
void RunConvert(BoxSet& boxes);
void RunConvert(BoxSet& boxes, NumberFormat format);

}  // namespace payout

/*
 * Runs the compute and convert commands by reading boxes through the BoxSet, parsing them with a
 * number format and writing formatted results back; the one-argument forms use the current format.
 */
#include "rules/commands.h"

#include "calc/payout.h"
#include "numtext/text_to_number.h"

namespace payout {
namespace {

Odds ReadOdds(const BoxSet& boxes, Box box, NumberFormat format) {
  return NarrowToOdds(TextToNumber(boxes.Read(box), format));
}

}  // namespace

ComputeOutcome RunCompute(BoxSet& boxes) { return RunCompute(boxes, CurrentNumberFormat()); }

ComputeOutcome RunCompute(BoxSet& boxes, NumberFormat format) {
  // All three boxes are tested before any value is read, so a refused box ends the command with
  // nothing written.
  for (const Box box : {Box::kEdit1, Box::kEdit2, Box::kEdit3}) {
    if (!IsAboveZeroText(boxes.Read(box))) return box;
  }
  const Odds win = ReadOdds(boxes, Box::kEdit1, format);
  const Odds draw = ReadOdds(boxes, Box::kEdit2, format);
  const Odds loss = ReadOdds(boxes, Box::kEdit3, format);
  const Odds rate = PayoutRate(win, draw, loss);
  boxes.Write(Box::kEdit4, FormatFixed(Widen(rate), kRatePattern, format));
  return std::nullopt;
}

void RunConvert(BoxSet& boxes) { RunConvert(boxes, CurrentNumberFormat()); }

void RunConvert(BoxSet& boxes, NumberFormat format) {
  const Odds rate = ReadOdds(boxes, Box::kEdit4, format);
  const Odds target = ReadOdds(boxes, Box::kEdit5, format);
  const Odds win = ReadOdds(boxes, Box::kEdit1, format);
  const Odds draw = ReadOdds(boxes, Box::kEdit2, format);
  const Odds loss = ReadOdds(boxes, Box::kEdit3, format);
  // Each box is written as soon as its own value is converted, so a later error leaves the earlier
  // outputs in place.
  boxes.Write(Box::kEdit6, FormatFixed(ConvertOdds(win, target, rate), kOddsPattern, format));
  boxes.Write(Box::kEdit7, FormatFixed(ConvertOdds(draw, target, rate), kOddsPattern, format));
  boxes.Write(Box::kEdit8, FormatFixed(ConvertOdds(loss, target, rate), kOddsPattern, format));
}

}  // namespace payout

#include "rules/commands.h"

#include "calc/number_text.h"
#include "calc/payout.h"

namespace payout {
namespace {

Odds ReadOdds(const BoxSet& boxes, Box box) { return NarrowToOdds(TextToNumber(boxes.Read(box))); }

}  // namespace

ComputeOutcome RunCompute(BoxSet& boxes) {
  for (const Box box : {Box::kEdit1, Box::kEdit2, Box::kEdit3}) {
    if (!IsAboveZeroText(boxes.Read(box))) return box;
  }
  const Odds win = ReadOdds(boxes, Box::kEdit1);
  const Odds draw = ReadOdds(boxes, Box::kEdit2);
  const Odds loss = ReadOdds(boxes, Box::kEdit3);
  const Odds rate = PayoutRate(win, draw, loss);
  boxes.Write(Box::kEdit4, FormatFixed(Widen(rate), kRatePattern));
  return std::nullopt;
}

void RunConvert(BoxSet& boxes) {
  const Odds rate = ReadOdds(boxes, Box::kEdit4);
  const Odds target = ReadOdds(boxes, Box::kEdit5);
  const Odds win = ReadOdds(boxes, Box::kEdit1);
  const Odds draw = ReadOdds(boxes, Box::kEdit2);
  const Odds loss = ReadOdds(boxes, Box::kEdit3);
  boxes.Write(Box::kEdit6, FormatFixed(ConvertOdds(win, target, rate), kOddsPattern));
  boxes.Write(Box::kEdit7, FormatFixed(ConvertOdds(draw, target, rate), kOddsPattern));
  boxes.Write(Box::kEdit8, FormatFixed(ConvertOdds(loss, target, rate), kOddsPattern));
}

}  // namespace payout

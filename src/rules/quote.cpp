#include "rules/quote.h"

#include "calc/payout.h"
#include "errors/errors.h"
#include "numtext/text_to_number.h"
#include "rules/error_text.h"

namespace payout {

ComputeOutcome QuoteRecord(const QuoteTexts& texts, NumberFormat format, QuoteCells& cells) {
  cells.rate.clear();
  cells.win.clear();
  cells.draw.clear();
  cells.loss.clear();
  if (!IsAboveZeroText(texts.win)) return Box::kEdit1;
  if (!IsAboveZeroText(texts.draw)) return Box::kEdit2;
  if (!IsAboveZeroText(texts.loss)) return Box::kEdit3;
  const Odds win = NarrowToOdds(TextToNumber(texts.win, format));
  const Odds draw = NarrowToOdds(TextToNumber(texts.draw, format));
  const Odds loss = NarrowToOdds(TextToNumber(texts.loss, format));
  AppendFixed(cells.rate, Widen(PayoutRate(win, draw, loss)), kRatePattern, format);
  // The convert command reads the rate, then the target, then the odds again; reading the same
  // odds texts again gives the same values, so only the first two can fail here.
  const Odds rate = NarrowToOdds(WrittenFixedValue(cells.rate, kRatePattern, format));
  const Odds target = NarrowToOdds(TextToNumber(texts.target, format));
  AppendFixed(cells.win, ConvertOdds(win, target, rate), kOddsPattern, format);
  AppendFixed(cells.draw, ConvertOdds(draw, target, rate), kOddsPattern, format);
  AppendFixed(cells.loss, ConvertOdds(loss, target, rate), kOddsPattern, format);
  return ComputeOutcome();
}

bool QuoteBatchRecord(const QuoteTexts& texts, std::size_t field_count, NumberFormat format,
                      QuoteCells& cells, std::string& error) {
  error.clear();
  if (field_count < 3 || field_count > 4) {
    // The record keeps its place with its fields as given and boxes never computed.
    cells.rate.clear();
    cells.win.clear();
    cells.draw.clear();
    cells.loss.clear();
    error = "expected 3 or 4 fields, found ";
    error += std::to_string(field_count);
    return false;
  }
  try {
    if (const ComputeOutcome refused = QuoteRecord(texts, format, cells)) {
      error = "refused: ";
      error += BoxName(*refused);
      return false;
    }
  } catch (const Exception& e) {
    error = ErrorBoxText(e.Message());
    return false;
  }
  return true;
}

}  // namespace payout

/*
 * Writes one quote's four cells, the rate and the three converted odds, one after another into a
 * character buffer through QuoteCellWriter, which records each cell's end so Cell can find it
 * later. WriteQuote makes the compute command's checks and reads, then the convert command's, but
 * takes the rate from the digits its cell shows. WriteQuoteBatchRecord turns a bad field count, a
 * refused box or a caught Exception into an error text and pads the missing cells with Finish.
 */
#include "rules/quote.h"

#include "errors/errors.h"
#include "numtext/text_to_number.h"
#include "rules/error_text.h"

namespace payout {

std::string_view QuoteCellWriter::Write(Working value, FixedPattern pattern, NumberFormat format,
                                        ShownDigits& shown) noexcept {
  Gap();
  char* const begin = at_;
  at_ = WriteFixed(at_, value, pattern, format, shown);
  ends_[written_++] = at_;
  return std::string_view(begin, static_cast<std::size_t>(at_ - begin));
}

char* QuoteCellWriter::Finish() noexcept {
  // Cells never written get an empty range, so Cell(i) is valid for every i below kCells even
  // after an early error.
  while (written_ < kCells) {
    Gap();
    ends_[written_++] = at_;
  }
  return at_;
}

std::string_view QuoteCellWriter::Cell(int i) const noexcept {
  // The first cell starts at begin_; each later one starts one byte past the previous end,
  // skipping the gap.
  const char* begin = i == 0 ? begin_ : ends_[i - 1] + 1;
  return std::string_view(begin, static_cast<std::size_t>(ends_[i] - begin));
}

ComputeOutcome WriteQuote(const QuoteTexts& texts, NumberFormat format, QuoteCellWriter& cells) {
  if (!IsAboveZeroText(texts.win)) return Box::kEdit1;
  if (!IsAboveZeroText(texts.draw)) return Box::kEdit2;
  if (!IsAboveZeroText(texts.loss)) return Box::kEdit3;
  const Odds win = NarrowToOdds(TextToNumber(texts.win, format));
  const Odds draw = NarrowToOdds(TextToNumber(texts.draw, format));
  const Odds loss = NarrowToOdds(TextToNumber(texts.loss, format));
  ShownDigits shown;
  const std::string_view rate_text =
      cells.Write(Widen(PayoutRate(win, draw, loss)), kRatePattern, format, shown);
  // The convert command reads the rate, then the target, then the odds again; reading the same
  // odds texts again gives the same values, so only the first two can fail here.
  const Odds rate = NarrowToOdds(ShownFixedValue(rate_text, shown, kRatePattern, format));
  const Odds target = texts.target_value != nullptr
                          ? *texts.target_value
                          : NarrowToOdds(TextToNumber(texts.target, format));
  ShownDigits ignored;
  cells.Write(ConvertOdds(win, target, rate), kOddsPattern, format, ignored);
  cells.Write(ConvertOdds(draw, target, rate), kOddsPattern, format, ignored);
  cells.Write(ConvertOdds(loss, target, rate), kOddsPattern, format, ignored);
  return ComputeOutcome();
}

bool ReadSharedTarget(std::string_view text, NumberFormat format, Odds& value) {
  try {
    value = NarrowToOdds(TextToNumber(text, format));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool WriteQuoteBatchRecord(const QuoteTexts& texts, std::size_t field_count, NumberFormat format,
                           QuoteCellWriter& cells, std::string& error) {
  error.clear();
  bool answered = false;
  if (field_count < 3 || field_count > 4) {
    // The record keeps its place with its fields as given and boxes never computed.
    error = "expected 3 or 4 fields, found ";
    error += std::to_string(field_count);
  } else {
    try {
      if (const ComputeOutcome refused = WriteQuote(texts, format, cells)) {
        error = "refused: ";
        error += BoxName(*refused);
      } else {
        answered = true;
      }
    } catch (const Exception& e) {
      // A caught error keeps the cells written so far; Finish below fills the rest.
      error = ErrorBoxText(e.Message());
    }
  }
  cells.Finish();
  return answered;
}

}  // namespace payout

// The quote of one record, from texts to cells: what the compute command and then the convert
// command leave in the boxes of a fresh box set that holds the texts, without the boxes. Batch
// loops run it on views of their input and write the cells straight into their output; the
// window keeps its road through the boxes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "calc/payout.h"
#include "numtext/format_fixed.h"
#include "numtext/number_format.h"
#include "rules/commands.h"

namespace payout {

// The texts of Edit1, Edit2, Edit3 and Edit5. A caller that quotes many records with one target
// text may read it once and give NarrowToOdds(TextToNumber(target)) in `target_value`; where
// that throws it gives none, so that each quote reads the text and fails as the command does.
struct QuoteTexts {
  std::string_view win, draw, loss, target;
  const Odds* target_value = nullptr;
};

// The value of a target text that many records share, read as the convert command reads it,
// for QuoteTexts::target_value; false where that throws.
bool ReadSharedTarget(std::string_view text, NumberFormat format, Odds& value);

// The four cells Edit4, Edit6..Edit8 written one after another into a caller's room of
// kQuoteCellsRoom bytes, with `gap` between two of them: a CSV writer gives its delimiter and
// keeps the bytes as they stand.
//   "0.9235,2.035,3.101,3.295" with gap ','; ",,," where nothing was written.
class QuoteCellWriter {
 public:
  static constexpr int kCells = 4;
  static constexpr std::size_t kQuoteCellsRoom = kCells * kMaxFixedText + kCells - 1;

  QuoteCellWriter(char* room, char gap) noexcept : begin_(room), at_(room), gap_(gap) {}

  // The next cell: `value` by WriteFixed; returns its text.
  std::string_view Write(Working value, FixedPattern pattern, NumberFormat format,
                         ShownDigits& shown) noexcept;
  // The cells not written, empty; returns the end of the last cell.
  char* Finish() noexcept;
  // After Finish(): cell 0 (Edit4) to 3 (Edit8).
  std::string_view Cell(int i) const noexcept;

 private:
  void Gap() noexcept {
    if (written_ > 0) *at_++ = gap_;
  }

  char* begin_;
  char* at_;
  char gap_;
  int written_ = 0;
  std::array<char*, kCells> ends_{};
};

// RunCompute, then RunConvert, over a box set that holds `texts` and whose Edit4, Edit6..Edit8
// are empty, with `format` for every reading and writing; the boxes' texts go to `cells`, which
// holds, when it returns or when it throws what the commands throw, what those boxes hold then
// (an error in the convert command leaves the rate written). Each odds text is read once; the
// rate that the convert command reads is taken from the digits just written.
//   {"2.10", "3.20", "3.40", "0.895"} -> "0.9235", "2.035", "3.101", "3.295";
//   {"0", "x", "y", "0.895"} -> returns Box::kEdit1, nothing written.
ComputeOutcome WriteQuote(const QuoteTexts& texts, NumberFormat format, QuoteCellWriter& cells);

// One record of a batch, its error cell included: WriteQuote with what it refuses or throws
// written into `error` ("refused: Edit2", or the error box's text), empty when answered; a
// record of any other field count than 3 or 4 is not quoted, its cells empty and its error
// "expected 3 or 4 fields, found 2". Returns whether the record was answered; `cells` is
// finished.
bool WriteQuoteBatchRecord(const QuoteTexts& texts, std::size_t field_count, NumberFormat format,
                           QuoteCellWriter& cells, std::string& error);

}  // namespace payout

// The quote of one record, from texts to cells: what the compute command and then the convert
// command leave in the boxes of a fresh box set that holds the texts, without the boxes. Batch
// loops run it on views of their input; the window keeps its road through the boxes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "numtext/number_format.h"
#include "rules/commands.h"

namespace payout {

// The texts of Edit1, Edit2, Edit3 and Edit5.
struct QuoteTexts {
  std::string_view win, draw, loss, target;
};

// The texts of Edit4 and Edit6..Edit8; a box that the commands did not write is empty. Their
// room is reused from quote to quote.
struct QuoteCells {
  std::string rate, win, draw, loss;
};

// RunCompute, then RunConvert, over a box set that holds `texts` and whose Edit4, Edit6..Edit8
// are empty, with `format` for every reading and writing. The cells are what those boxes hold
// when it returns, or when it throws what the commands throw (an error in the convert command
// leaves the rate written). Each odds text is read once; the rate that the convert command
// reads is taken from the digits just written.
//   {"2.10", "3.20", "3.40", "0.895"} -> {"0.9235", "2.035", "3.101", "3.295"};
//   {"0", "x", "y", "0.895"} -> returns Box::kEdit1, every cell empty.
ComputeOutcome QuoteRecord(const QuoteTexts& texts, NumberFormat format, QuoteCells& cells);

// One record of a batch, its error cell included: QuoteRecord with what it refuses or throws
// written into `error` ("refused: Edit2", or the error box's text), empty when answered; a
// record of any other field count than 3 or 4 is not quoted, its cells empty and its error
// "expected 3 or 4 fields, found 2". Returns whether the record was answered.
bool QuoteBatchRecord(const QuoteTexts& texts, std::size_t field_count, NumberFormat format,
                      QuoteCells& cells, std::string& error);

}  // namespace payout

// The cells of a market's report: numbers with fixed decimals, and odds in the output format,
// where a price the format cannot hold becomes "–" and a note under the table says what it
// held and why, so that one cell never costs the rest of the table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "market/odds_format.h"
#include "market/real.h"
#include "market/rounding.h"

namespace payout::market {

// How a report writes its cells: the odds format and decimals of odds, and the decimal
// separator of every number in a cell. The machine texts beside them (for JSON) always take a
// point.
struct ReportFormat {
  OddsFormat out = OddsFormat::kDecimal;
  int decimals = 3;
  char separator = '.';
};

// FormatDecimals with the report's separator: Fixed(0.9235246, 6, f) -> "0.923525".
std::string Fixed(Real value, int decimals, const ReportFormat& format);

// The odds in the output format with a point, or why the format has no form for them; what a
// machine reader gets beside the value.
WrittenOdds MachineOdds(Real odds, const ReportFormat& format);

// Writes the odds cells of one table and keeps their notes in the order they were written.
class OddsCells {
 public:
  explicit OddsCells(const ReportFormat& format) : format_(format) {}
  // The odds, or "–" for odds that are not finite or not above 1 (without a note: the table
  // says why elsewhere). `where` names the cell in its note ("3, power").
  std::string Odds(Real odds, std::string_view where);
  // A posted price: decimal as the grid holds it, else in the output format.
  std::string Posted(const Price& price, std::string_view where);
  // One for each cell the format could not hold:
  // "– 3, power: odds 1e+19 cannot be written as fractional: above 10^15/1".
  std::vector<std::string> TakeNotes() { return std::move(notes_); }

 private:
  std::string Cell(const WrittenOdds& written, std::string_view where);
  ReportFormat format_;
  std::vector<std::string> notes_;
};

}  // namespace payout::market

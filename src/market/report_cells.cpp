/*
 * Turns numbers and odds into the text cells of a report. Fixed and MachineOdds pass the report's
 * settings to the formatting helpers. OddsCells writes each odds cell through Cell, which returns
 * the written text or records a note naming the cell and returns a dash. Notes build up in notes_
 * in write order until TakeNotes moves them out.
 */
#include "market/report_cells.h"

#include <cmath>
#include <utility>

namespace payout::market {

std::string Fixed(Real value, int decimals, const ReportFormat& format) {
  return FormatDecimals(value, decimals, format.separator);
}

WrittenOdds MachineOdds(Real odds, const ReportFormat& format) {
  return FormatOdds(odds, format.out, format.decimals);
}

std::string OddsCells::Odds(Real odds, std::string_view where) {
  // The negated test also catches NaN, since NaN > 1 is false.
  if (!(odds > 1.0L) || !std::isfinite(odds)) return "–";
  return Cell(FormatOdds(odds, format_.out, format_.decimals, format_.separator), where);
}

std::string OddsCells::Posted(const Price& price, std::string_view where) {
  // Decimal output uses the grid's exact text instead of reformatting the value, so it ignores
  // format_.decimals.
  if (format_.out == OddsFormat::kDecimal) return price.Text(format_.separator);
  return Cell(FormatOdds(price.Value(), format_.out, format_.decimals, format_.separator), where);
}

std::string OddsCells::Cell(const WrittenOdds& written, std::string_view where) {
  if (written.Ok()) return written.text;
  std::string note = "– ";
  note += where;
  note += ": ";
  note += written.problem;
  notes_.push_back(std::move(note));
  return "–";
}

}  // namespace payout::market

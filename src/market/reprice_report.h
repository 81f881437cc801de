// What is shown of a market repriced to a target payout: the odds, the fair odds, the odds at
// the target and the prices posted to a grid, as values and as the cells of the table
// payoutcalc reprice prints and the market page shows, with the table's heading, rows, flags
// and notes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/odds_format.h"
#include "market/real.h"
#include "market/report.h"
#include "market/report_cells.h"
#include "market/reprice.h"
#include "market/rounding.h"

namespace payout::market {

// The grid and mode the odds were posted with, and their heading: "grid 2dp, nearest",
// "ladder, target".
struct PostingReport {
  Grid grid;
  RoundingMode mode;
  std::string_view grid_name;  // "2", "3", "ladder"
  std::string_view mode_name;  // "nearest", "down", "target"
  std::string heading;
};
PostingReport ReportPosting(Grid grid, RoundingMode mode);

struct RepricedOutcome {
  std::string label;
  Real odds;  // decimal, as given
  // The odds in the output format with a point, as MachineOdds writes them.
  WrittenOdds odds_text;
  WrittenOdds fair_odds_text;
  WrittenOdds at_target_text;
  std::optional<std::string> posted;  // the price as the grid holds it, with a point: "2.04"
  std::optional<WrittenOdds> posted_text;
  // The table's row: label, odds, fair odds ("–!" for a flagged probability), at the target,
  // and the posted price when posted.
  std::vector<std::string> cells;
};

struct RepriceReport {
  Real target = 0.0L;
  int winners = 1;
  Measures measures{};      // of the market as given
  RepricedMarket repriced;  // every value: fair, odds, payout, rounded
  SolveReport fair;         // the method on the market as given
  SolveReport at_target;    // the method on the odds at the target
  std::optional<PostingReport> posting;
  std::vector<RepricedOutcome> outcomes;
  std::string title;  // "multiplicative at payout 0.950000 (the market's is 0.923525)"
  std::string rule;   // MethodRow::Rule
  // {"", "odds", "fair odds", "at 0.9500"} and the posting's heading.
  std::vector<std::string> head;
  std::vector<std::string> payout_row;  // {"payout", market's, "1.000000", at target[, posted]}
  std::vector<std::string> parameter_row;
  std::vector<std::string> iterations_row;
  std::string flag_note;           // empty when every fair probability is in (0, 1)
  std::vector<std::string> notes;  // row by row
};

// The report of `repriced`, which RepriceAtTarget gave for the market, the target and a request
// with fair probabilities and `method`; posted with `posting` when it holds rounded prices.
//   multiplicative, H=2.10 D=3.20 A=3.40 at 0.95 on the ladder by target: row
//   {"H", "2.100", "2.274", "2.160", "2.18"}, payout row ends "0.950460".
RepriceReport ReportReprice(const Market& market, Real target, Method method,
                            RepricedMarket repriced, std::optional<PostingReport> posting,
                            const ReportFormat& format);

}  // namespace payout::market

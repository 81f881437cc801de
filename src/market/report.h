// What is shown of a market: its measures, a sure gain where there is one, and every margin
// method's fair probabilities and odds, as values and as the cells of its table, with the
// table's labels, flags and notes. payoutcalc market (its table and its JSON) and the market
// page write this and nothing of their own. Building it writes texts: a caller that wants only
// the numbers calls RemoveMargin.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/odds_format.h"
#include "market/real.h"
#include "market/report_cells.h"

namespace payout::market {

// One solve of a method: its result and the names and cell it is shown with.
struct SolveReport {
  Method method = Method::kMultiplicative;
  MethodResult result;
  std::string_view name;            // "power"
  std::string_view status;          // "converged"
  std::string_view parameter_name;  // for machines: "lambda"
  std::string parameter_cell;       // "λ 1.08017", or "undefined"
};
SolveReport ReportSolve(Method method, const MethodResult& result, const ReportFormat& format);

// {"payout", "1/Σ", "0.923525", "(92.35%)"}; the booksum's share is empty.
struct MeasureRow {
  std::string name;
  std::string formula;
  std::string value;
  std::string share;
};

struct SureGainReport {
  SureGain values;
  // "payout above 1: the booksum is below 1, so staking 1/oᵢ on every outcome returns 1 per
  // winner whatever happens."
  std::string text;
  // {"stake on H", "0.476190"} for every outcome, then "total stake" and "sure gain".
  std::vector<std::array<std::string, 2>> rows;
};

struct OutcomeReport {
  std::string label;  // its name, or its number from 1
  Real odds;          // decimal
  Real implied;       // 1/o
  std::string odds_cell;
  std::string implied_cell;
  WrittenOdds odds_text;  // MachineOdds
};

struct MethodReport {
  SolveReport solve;
  // The method applies: fair, fair_odds, flagged and fair_odds_texts hold one per outcome.
  bool defined = false;
  std::vector<Real> fair;       // probabilities, flagged where not in (0, 1), never clamped
  std::vector<Real> fair_odds;  // 1/p
  std::vector<bool> flagged;
  std::vector<WrittenOdds> fair_odds_texts;  // MachineOdds
  // One per outcome whether defined or not: "–" for an undefined method, "–!" for the odds of
  // a flagged probability, "-0.001234!" for the probability.
  std::vector<std::string> fair_odds_cells;
  std::vector<std::string> probability_cells;
  std::string iterations_cell;  // "–" when undefined
  std::string residual_cell;    // two significant digits; "–" when undefined
  std::string rule;             // MethodRow::Rule: a second line after '\n' for some methods
};

struct MarketReport {
  int winners = 1;
  std::string summary;  // "3 outcomes, 1 winner; πᵢ = 1/oᵢ"
  Measures measures{};
  std::array<MeasureRow, 4> measure_rows;  // booksum, payout, overround, hold
  std::optional<SureGainReport> sure_gain;
  std::vector<OutcomeReport> outcomes;
  std::vector<MethodReport> methods;  // in MethodTable's order
  std::string flag_note;              // empty when no value is flagged
  // The odds cells' notes in the table's reading order: an outcome's market odds, then its fair
  // odds method by method, then the next outcome.
  std::vector<std::string> notes;
};

// The report of a market that passed Validate.
//   2.10 3.20 3.40: payout row {"payout", "1/Σ", "0.923525", "(92.35%)"}, multiplicative's
//   fair odds cells "2.274" "3.465" "3.682".
MarketReport ReportMarket(const Market& market, const ReportFormat& format);

}  // namespace payout::market

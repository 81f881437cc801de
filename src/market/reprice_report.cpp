/*
 * Builds the printable report of a repriced market. ReportPosting names the grid and mode for a
 * column heading. ReportReprice copies the market's measures and the repriced values. For each
 * outcome it builds both machine texts and table cells through one OddsCells, so notes on
 * unwritable odds follow row order. It then adds the payout, parameter and iteration rows and the
 * flag note. It reads v.fair for every outcome, so `repriced` must carry fair probabilities.
 */
#include "market/reprice_report.h"

#include <utility>

#include "market/market_text.h"

namespace payout::market {

PostingReport ReportPosting(Grid grid, RoundingMode mode) {
  PostingReport r{grid, mode, GridName(grid), RoundingModeName(mode), {}};
  // A two-decimal grid gives "grid 2dp" and the ladder gives "ladder"; the mode is then appended,
  // as in "grid 2dp, nearest".
  r.heading = grid == Grid::kLadder ? "ladder" : "grid " + std::string(r.grid_name) + "dp";
  r.heading += ", ";
  r.heading += r.mode_name;
  return r;
}

RepriceReport ReportReprice(const Market& m, Real target, Method method, RepricedMarket repriced,
                            std::optional<PostingReport> posting, const ReportFormat& f) {
  RepriceReport r;
  r.target = target;
  r.winners = m.winners;
  r.measures = Measure(ImpliedProbabilities(m.odds), m.winners);
  r.repriced = std::move(repriced);
  r.fair = ReportSolve(method, r.repriced.fair_result, f);
  r.at_target = ReportSolve(method, r.repriced.result, f);
  // The posting is kept only when rounded prices exist, so the table gets a fifth column only when
  // there is something to fill it.
  if (r.repriced.rounded) r.posting = std::move(posting);
  r.rule = MethodRowOf(method).Rule(m.winners);
  const RepricedMarket& v = r.repriced;
  r.title = std::string(MethodName(method)) + " at payout " + Fixed(target, 6, f) +
            " (the market's is " + Fixed(r.measures.payout, 6, f) + ")";
  r.head = {"", "odds", "fair odds", "at " + Fixed(target, 4, f)};
  if (r.posting) r.head.push_back(r.posting->heading);

  OddsCells cells(f);
  bool flagged = false;
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    // Fair odds are the inverse of the fair probability: 0.25 gives 4.
    const Real fair_odds = 1.0L / v.fair[i];
    RepricedOutcome outcome{OutcomeName(m, i),
                            m.odds[i],
                            MachineOdds(m.odds[i], f),
                            MachineOdds(fair_odds, f),
                            MachineOdds(v.odds[i], f),
                            std::nullopt,
                            std::nullopt,
                            {}};
    // Each note names the row and then the column heading, such as "H, fair odds".
    const std::string where = outcome.label + ", ";
    // A fair probability outside (0, 1) shows "–!" in its cell and raises flag_note, while its
    // machine text is still written.
    const bool probability = IsProbability(v.fair[i]);
    flagged = flagged || !probability;
    outcome.cells = {outcome.label, cells.Odds(m.odds[i], where + r.head[1]),
                     probability ? cells.Odds(fair_odds, where + r.head[2]) : "–!",
                     cells.Odds(v.odds[i], where + r.head[3])};
    if (r.posting) {
      const Price& price = v.rounded->prices[i];
      // The machine fields always use a point, while the cell takes the report's separator through
      // Posted.
      outcome.posted = price.Text();
      outcome.posted_text = MachineOdds(price.Value(), f);
      outcome.cells.push_back(cells.Posted(price, where + r.head[4]));
    }
    r.outcomes.push_back(std::move(outcome));
  }
  // The fair column's payout is always written as 1.
  r.payout_row = {"payout", Fixed(r.measures.payout, 6, f), Fixed(1.0L, 6, f),
                  Fixed(v.payout, 6, f)};
  if (r.posting) r.payout_row.push_back(Fixed(v.rounded->payout, 6, f));
  r.parameter_row = {"parameter", "", r.fair.parameter_cell, r.at_target.parameter_cell};
  r.iterations_row = {"iterations", "", std::to_string(v.fair_result.iterations),
                      std::to_string(v.result.iterations)};
  if (flagged) r.flag_note = "! a fair probability is not in (0, 1): flagged, not clamped";
  // Notes are taken only after every row has been written, so they keep the order of the rows.
  r.notes = cells.TakeNotes();
  return r;
}

}  // namespace payout::market

/*
 * Builds everything shown of a validated market, in order: implied probabilities, the four
 * measures and their rows, a sure-gain report when HasSureGain holds, then one solve per method in
 * MethodTable's order. The odds cells come last, from one shared OddsCells that gathers notes as
 * it writes, so its notes follow the table's reading order. SolveMethod must run first:
 * ReportMarket's cell loop reads each method's flagged and fair_odds, and fills the
 * fair_odds_cells that SolveMethod leaves empty for a defined method.
 */
#include "market/report.h"

#include <string>
#include <utility>

#include "market/market_text.h"

namespace payout::market {

namespace {

// With one winner the formulas use 1 where k stands otherwise. Payout, overround and hold also get
// a share of 100 × value at two decimals, so a payout of 0.923525 shows "(92.35%)".
std::array<MeasureRow, 4> MeasureRows(const Measures& m, int winners, const ReportFormat& f) {
  const bool one = winners == 1;
  auto row = [&](const char* name, const char* formula, Real value, bool share) {
    MeasureRow r{name, formula, Fixed(value, 6, f), ""};
    if (share) {
      // Built apart and moved in: GCC 12 optimising warns -Wrestrict, wrongly, on assigning "("
      // to the member.
      std::string text(1, '(');
      text += Fixed(100.0L * value, 2, f);
      text += "%)";
      r.share = std::move(text);
    }
    return r;
  };
  return {row("booksum", "Σ = Σ 1/oᵢ", m.booksum, false),
          row("payout", one ? "1/Σ" : "k/Σ", m.payout, true),
          row("overround", one ? "Σ − 1" : "Σ/k − 1", m.overround, true),
          row("hold", one ? "1 − 1/Σ" : "1 − k/Σ", m.hold, true)};
}

// One stake row per outcome in the market's order, then the total stake and the gain, all at six
// decimals.
SureGainReport ReportSureGain(const Market& m, std::span<const Real> implied,
                              const ReportFormat& f) {
  SureGainReport r{LockInGain(implied, m.winners),
                   "payout above 1: the booksum is below " + std::to_string(m.winners) +
                       ", so staking 1/oᵢ on every outcome returns 1 per winner whatever happens.",
                   {}};
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    r.rows.push_back({"stake on " + OutcomeName(m, i), Fixed(r.values.stakes[i], 6, f)});
  }
  r.rows.push_back({"total stake", Fixed(r.values.total_stake, 6, f)});
  r.rows.push_back({"sure gain", Fixed(r.values.gain, 6, f)});
  return r;
}

MethodReport SolveMethod(Method method, std::span<const Real> implied, int winners,
                         const ReportFormat& f) {
  const std::size_t n = implied.size();
  std::vector<Real> fair(n);
  const MethodResult result = RemoveMargin(method, implied, winners, fair);
  MethodReport r;
  r.solve = ReportSolve(method, result, f);
  r.defined = result.status != Status::kUndefined;
  r.rule = MethodRowOf(method).Rule(winners);
  // An undefined method still gets one "–" per outcome, so every method's columns keep the same
  // length.
  if (!r.defined) {
    r.fair_odds_cells.assign(n, "–");
    r.probability_cells.assign(n, "–");
    r.iterations_cell = "–";
    r.residual_cell = "–";
    return r;
  }
  // The fair odds cells are not written here; ReportMarket appends them outcome by outcome.
  r.iterations_cell = std::to_string(result.iterations);
  r.residual_cell = FormatSignificant(result.residual, 2, f.separator);
  for (std::size_t i = 0; i < n; ++i) {
    // A probability outside (0, 1) is kept as solved, and its odds 1/p are still recorded.
    const bool flagged = !IsProbability(fair[i]);
    r.flagged.push_back(flagged);
    r.fair_odds.push_back(1.0L / fair[i]);
    r.fair_odds_texts.push_back(MachineOdds(r.fair_odds[i], f));
    r.probability_cells.push_back(Fixed(fair[i], 6, f) + (flagged ? "!" : ""));
  }
  r.fair = std::move(fair);
  return r;
}

}  // namespace

SolveReport ReportSolve(Method method, const MethodResult& result, const ReportFormat& format) {
  const MethodRow& row = MethodRowOf(method);
  return {method,
          result,
          row.name,
          StatusName(result.status),
          row.parameter_name,
          ParameterText(result, method, format.separator)};
}

MarketReport ReportMarket(const Market& m, const ReportFormat& f) {
  const std::size_t n = m.odds.size();
  const std::vector<Real> implied = ImpliedProbabilities(m.odds);
  MarketReport r;
  r.winners = m.winners;
  r.summary = std::to_string(n) + " outcomes, " + std::to_string(m.winners) +
              (m.winners == 1 ? " winner" : " winners") + "; πᵢ = 1/oᵢ";
  r.measures = Measure(implied, m.winners);
  r.measure_rows = MeasureRows(r.measures, m.winners, f);
  if (HasSureGain(r.measures, m.winners)) r.sure_gain = ReportSureGain(m, implied, f);
  for (const MethodRow& method : MethodTable()) {
    r.methods.push_back(SolveMethod(method.value, implied, m.winners, f));
  }

  // The odds cells last, row by row, so that their notes come in the order the table is read.
  OddsCells cells(f);
  bool any_flag = false;
  for (std::size_t i = 0; i < n; ++i) {
    OutcomeReport outcome{
        OutcomeName(m, i),        m.odds[i], implied[i], {}, Fixed(implied[i], 6, f),
        MachineOdds(m.odds[i], f)};
    outcome.odds_cell = cells.Odds(m.odds[i], outcome.label + ", market");
    // Undefined methods are skipped: their cells were filled by SolveMethod.
    for (MethodReport& method : r.methods) {
      if (!method.defined) continue;
      any_flag = any_flag || method.flagged[i];
      // A flagged outcome gets "–!" without a call to cells.Odds, so it adds no note.
      method.fair_odds_cells.push_back(
          method.flagged[i] ? "–!"
                            : cells.Odds(method.fair_odds[i],
                                         outcome.label + ", " + std::string(method.solve.name)));
    }
    r.outcomes.push_back(std::move(outcome));
  }
  if (any_flag) r.flag_note = "! not a probability in (0, 1): flagged, not clamped";
  // Taken after every cell is written, so the list holds all the notes.
  r.notes = cells.TakeNotes();
  return r;
}

}  // namespace payout::market

// The reports of a market and of its repricing: the cells, labels, flags and notes that the
// terminal's tables, its JSON and the market page all write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "market/market.h"
#include "market/report.h"
#include "market/reprice.h"
#include "market/reprice_report.h"

namespace payout::market {
namespace {

// Builds the Market in its member order (odds, names, winners) and validates it, so bad test input
// fails while the market is built rather than inside a report.
Market Decimal(std::vector<Real> odds, int winners = 1, std::vector<std::string> names = {}) {
  Market m{std::move(odds), std::move(names), winners};
  Validate(m);
  return m;
}

// Throws when no column's solve.method matches, so a missing method ends the test with an error
// instead of reading past the columns.
const MethodReport& Column(const MarketReport& r, Method method) {
  for (const MethodReport& column : r.methods) {
    if (column.solve.method == method) return column;
  }
  throw std::logic_error("no column");
}

// Booksum is 1/2.10 + 1/3.20 + 1/3.40 = 0.476190 + 0.312500 + 0.294118 = 1.082808. Payout is
// 1/1.082808 = 0.923525, overround is 0.082808, and hold is 1 − 0.923525 = 0.076475.
TEST(MarketReport, CellsOfAThreeWayMarket) {
  const MarketReport r = ReportMarket(Decimal({2.10L, 3.20L, 3.40L}, 1, {"H", "D", "A"}), {});
  EXPECT_EQ(r.summary, "3 outcomes, 1 winner; πᵢ = 1/oᵢ");
  const std::vector<std::vector<std::string>> measures = {
      {"booksum", "Σ = Σ 1/oᵢ", "1.082808", ""},
      {"payout", "1/Σ", "0.923525", "(92.35%)"},
      {"overround", "Σ − 1", "0.082808", "(8.28%)"},
      {"hold", "1 − 1/Σ", "0.076475", "(7.65%)"}};
  for (std::size_t i = 0; i < measures.size(); ++i) {
    const MeasureRow& row = r.measure_rows[i];
    EXPECT_EQ((std::vector<std::string>{row.name, row.formula, row.value, row.share}), measures[i]);
  }
  EXPECT_FALSE(r.sure_gain);
  ASSERT_EQ(r.outcomes.size(), 3U);
  EXPECT_EQ(r.outcomes[1].label, "D");
  EXPECT_EQ(r.outcomes[1].odds_cell, "3.200");
  EXPECT_EQ(r.outcomes[1].implied_cell, "0.312500");

  ASSERT_EQ(r.methods.size(), MethodTable().size());
  const MethodReport& power = Column(r, Method::kPower);
  // Each fair odds cell is the reciprocal of the matching probability at three decimals:
  // 1/0.448692 = 2.2287 gives "2.229" and 1/0.266632 = 3.7505 gives "3.750".
  EXPECT_EQ(power.fair_odds_cells, (std::vector<std::string>{"2.229", "3.513", "3.750"}));
  EXPECT_EQ(power.probability_cells,
            (std::vector<std::string>{"0.448692", "0.284677", "0.266632"}));
  EXPECT_EQ(power.solve.parameter_cell, "λ 1.08017");
  EXPECT_EQ(power.solve.parameter_name, "lambda");
  EXPECT_EQ(power.solve.status, "converged");
  ASSERT_EQ(power.fair.size(), 3U);
  // Exact equality: fair_odds must be the plain reciprocal of fair, not a value rounded for
  // display.
  EXPECT_EQ(power.fair_odds[0], 1.0L / power.fair[0]);
  // Multiplicative needs no solving, so its iterations cell is "0".
  EXPECT_EQ(Column(r, Method::kMultiplicative).iterations_cell, "0");
  EXPECT_EQ(Column(r, Method::kOddsRatio).rule,
            "pᵢ = πᵢ / (c + πᵢ − c·πᵢ), c solved for Σpᵢ = 1;\n"
            "the same as moving every logit ln(πᵢ/(1 − πᵢ)) down by ln c");
  EXPECT_TRUE(r.flag_note.empty());
  EXPECT_TRUE(r.notes.empty());
}

// 2.10 in fractional odds is 11/10. The multiplicative parameter is the booksum over one winner.
// Additive's m is (1.082808 − 1)/3 = 0.0276027. The ',' separator must reach all of these cells.
TEST(MarketReport, SeparatorAndOutputFormatReachEveryCell) {
  const ReportFormat format{OddsFormat::kFractional, 3, ','};
  const MarketReport r = ReportMarket(Decimal({2.10L, 3.20L, 3.40L}), format);
  EXPECT_EQ(r.measure_rows[1].share, "(92,35%)");
  EXPECT_EQ(r.outcomes[0].odds_cell, "11/10");
  EXPECT_EQ(r.outcomes[0].implied_cell, "0,476190");
  EXPECT_EQ(r.outcomes[0].odds_text.text, "11/10");
  const MethodReport& multiplicative = Column(r, Method::kMultiplicative);
  EXPECT_EQ(multiplicative.solve.parameter_cell, "Σ/k 1,08281");
  EXPECT_EQ(Column(r, Method::kAdditive).solve.parameter_cell, "m 0,0276027");
}

// A place market whose favourites are too short for fractional odds: every such cell is "–"
// with a note, the notes in the table's reading order; Shin takes one winner only; staking on
// every outcome gains.
TEST(MarketReport, NotesUndefinedMethodAndSureGain) {
  // With two winners the booksum is 2/1.0001 + 1/9000 = 1.999800 + 0.000111 = 1.999911. That is
  // below 2, so stakes of 1/oᵢ return 2 and gain 0.000089.
  const MarketReport r =
      ReportMarket(Decimal({1.0001L, 1.0001L, 9000.0L}, 2), {OddsFormat::kFractional, 3, '.'});
  ASSERT_TRUE(r.sure_gain);
  EXPECT_EQ(r.sure_gain->text,
            "payout above 1: the booksum is below 2, so staking 1/oᵢ on every outcome returns 1 "
            "per winner whatever happens.");
  const std::vector<std::array<std::string, 2>> stakes = {{"stake on 1", "0.999900"},
                                                          {"stake on 2", "0.999900"},
                                                          {"stake on 3", "0.000111"},
                                                          {"total stake", "1.999911"},
                                                          {"sure gain", "0.000089"}};
  EXPECT_EQ(r.sure_gain->rows, stakes);

  // Shin is undefined here because of the two winners. Every one of its cells is "–", fair is
  // empty and a reason is given.
  const MethodReport& shin = Column(r, Method::kShin);
  EXPECT_FALSE(shin.defined);
  EXPECT_TRUE(shin.fair.empty());
  EXPECT_EQ(shin.fair_odds_cells, (std::vector<std::string>{"–", "–", "–"}));
  EXPECT_EQ(shin.probability_cells, (std::vector<std::string>{"–", "–", "–"}));
  EXPECT_EQ(shin.solve.parameter_cell, "undefined");
  EXPECT_EQ(shin.iterations_cell, "–");
  EXPECT_EQ(shin.residual_cell, "–");
  EXPECT_FALSE(shin.solve.result.reason.empty());

  // 1.0001 has no fractional form within /1000, so the odds cell is "–" and the odds text reports
  // a problem instead of text.
  EXPECT_EQ(r.outcomes[0].odds_cell, "–");
  EXPECT_FALSE(r.outcomes[0].odds_text.Ok());
  EXPECT_EQ(Column(r, Method::kPower).fair_odds_cells[1], "–");
  // Notes go outcome by outcome, and within an outcome the market comes first, then each defined
  // method in table order. Shin is missing because it is undefined, and outcome 3 has no notes
  // because 9000 has a fractional form.
  const std::vector<std::string> where = {"1, market", "1, multiplicative", "1, additive",
                                          "1, power",  "1, odds-ratio",     "1, standard-error",
                                          "2, market", "2, multiplicative", "2, additive",
                                          "2, power",  "2, odds-ratio",     "2, standard-error"};
  ASSERT_EQ(r.notes.size(), where.size());
  for (std::size_t i = 0; i < where.size(); ++i) {
    EXPECT_TRUE(r.notes[i].starts_with("– " + where[i] + ": odds 1.000")) << r.notes[i];
    EXPECT_TRUE(r.notes[i].ends_with(
        " cannot be written as fractional: nearer 0/1 than any fraction up to /1000"))
        << r.notes[i];
  }
}

// Additive and standard-error take the longshot below zero: flagged, never clamped.
TEST(MarketReport, ValuesOutsideZeroToOneAreFlagged) {
  // Σ = 4/1.2 + 1/50 = 3.353333, so m = (Σ − 1)/5 = 0.470667 and the longshot gets 0.02 − 0.470667
  // = −0.450667. A negative probability has no odds, so that cell is "–!".
  const MarketReport r = ReportMarket(Decimal({1.2L, 1.2L, 1.2L, 1.2L, 50.0L}), {});
  const MethodReport& additive = Column(r, Method::kAdditive);
  EXPECT_EQ(additive.flagged, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(additive.fair_odds_cells[4], "–!");
  EXPECT_EQ(additive.probability_cells[4], "-0.450667!");
  EXPECT_LT(additive.fair[4], 0.0L);
  EXPECT_FALSE(additive.fair_odds_texts[4].Ok());
  EXPECT_EQ(r.flag_note, "! not a probability in (0, 1): flagged, not clamped");
  EXPECT_TRUE(r.notes.empty());
}

// Fair odds are oᵢ·Σ, so 2.10 × 1.082808 = 2.274. At target 0.95 this scales to 2.274 × 0.95 =
// 2.160. The ladder post is 2.18, giving a posted payout of 0.950460.
TEST(RepriceReport, PostedToTheLadder) {
  const Market m = Decimal({2.10L, 3.20L, 3.40L}, 1, {"H", "D", "A"});
  const RepriceRequest request{Method::kMultiplicative, Grid::kLadder,
                               RoundingMode::kClosestToTarget, true};
  const RepriceReport r =
      ReportReprice(m, 0.95L, request.method, RepriceAtTarget(m, 0.95L, request),
                    ReportPosting(Grid::kLadder, RoundingMode::kClosestToTarget), {});
  EXPECT_EQ(r.title, "multiplicative at payout 0.950000 (the market's is 0.923525)");
  EXPECT_EQ(r.rule, "pᵢ = πᵢ / Σ");
  EXPECT_EQ(r.head,
            (std::vector<std::string>{"", "odds", "fair odds", "at 0.9500", "ladder, target"}));
  ASSERT_EQ(r.outcomes.size(), 3U);
  EXPECT_EQ(r.outcomes[0].cells,
            (std::vector<std::string>{"H", "2.100", "2.274", "2.160", "2.18"}));
  EXPECT_EQ(r.outcomes[2].posted, "3.50");
  EXPECT_EQ(r.payout_row,
            (std::vector<std::string>{"payout", "0.923525", "1.000000", "0.950000", "0.950460"}));
  // At the target the parameter is 1/0.95 = 1.05263. The posted column has no parameter cell, so
  // this row is one cell shorter than the payout row.
  EXPECT_EQ(r.parameter_row,
            (std::vector<std::string>{"parameter", "", "Σ/k 1.08281", "Σ/k 1.05263"}));
  EXPECT_EQ(r.iterations_row, (std::vector<std::string>{"iterations", "", "0", "0"}));
  EXPECT_TRUE(r.flag_note.empty());
  EXPECT_TRUE(r.notes.empty());
}

TEST(RepriceReport, GridHeadings) {
  // The heading joins the grid's name and the rounding mode's name.
  EXPECT_EQ(ReportPosting(Grid::kTwoDecimals, RoundingMode::kNearest).heading, "grid 2dp, nearest");
  EXPECT_EQ(ReportPosting(Grid::kThreeDecimals, RoundingMode::kDown).heading, "grid 3dp, down");
}

// Without a grid there is no posting, whatever was asked; in American odds the cells change and
// the machine texts keep a point.
TEST(RepriceReport, OutputFormatWithoutAGrid) {
  const Market m = Decimal({2.10L, 3.20L, 3.40L});
  // The grid is nullopt, so the report has no posting even though ReportPosting is passed in.
  // Head, cells and payout row drop to four columns.
  const RepriceRequest request{Method::kPower, std::nullopt, RoundingMode::kNearest, true};
  const RepriceReport r = ReportReprice(
      m, 0.95L, request.method, RepriceAtTarget(m, 0.95L, request),
      ReportPosting(Grid::kLadder, RoundingMode::kDown), {OddsFormat::kAmerican, 3, ','});
  EXPECT_FALSE(r.posting);
  EXPECT_EQ(r.head.size(), 4U);
  EXPECT_EQ(r.head[3], "at 0,9500");
  EXPECT_EQ(r.outcomes[0].cells.size(), 4U);
  // 2.10 in American odds is +110. Only the head cell "at 0,9500" shows the ',' separator; the
  // odds cell and odds_text read "+110".
  EXPECT_EQ(r.outcomes[0].cells[1], "+110");
  EXPECT_EQ(r.outcomes[0].odds_text.text, "+110");
  EXPECT_FALSE(r.outcomes[0].posted);
  EXPECT_EQ(r.payout_row.size(), 4U);
}

}  // namespace
}  // namespace payout::market

// Posting grids: the ladder's edges, each rounding mode, and the payout left after rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "market/market.h"
#include "market/reprice.h"
#include "market/rounding.h"
#include "market_support.h"

namespace payout::market {
namespace {

// Gives "none" for an absent price, so a missing neighbour can be compared as a string with the
// case tables below.
std::string Text(const std::optional<Price>& price) { return price ? price->Text() : "none"; }

// A price's text is printf's "%lld%c%0*lld" of its whole units and the rest, by integer steps
// where it can be: small and large units, a rest that needs its leading zeros, either
// separator, and a negative price, which only printf writes.
TEST(PriceText, IsPrintfsDigits) {
  // The list covers rests that need padding ({105, 2} has rest 5, written 05; {1005, 3} has rest
  // 5, written 005), zero units, the largest long long at three decimals, and negatives. For {-5,
  // 2} C++ division truncates toward zero, giving 0 and -5, so the expected text is whatever
  // printf makes of those two numbers.
  const Price prices[] = {
      {101, 2}, {100, 2},    {105, 2}, {1000, 3},  {1005, 3},         {1050, 3},
      {5, 2},   {0, 2},      {0, 3},   {99999, 3}, {100000000000, 2}, {9223372036854775807, 3},
      {-5, 2},  {-123456, 3}};
  for (const Price& price : prices) {
    for (const char separator : {'.', ','}) {
      // Only 2 and 3 decimals appear, and any decimals other than 3 takes a scale of 100. For
      // example, {1050, 3} splits into 1 and 50 and pads the rest to 050, giving 1.050.
      const long long scale = price.decimals == 3 ? 1000 : 100;
      char want[64];
      std::snprintf(want, sizeof want, "%lld%c%0*lld", static_cast<long long>(price.units) / scale,
                    separator, price.decimals, static_cast<long long>(price.units) % scale);
      // Each price is checked under both separators, so the separator must come from the argument
      // and sit between the whole units and the padded rest.
      EXPECT_EQ(price.Text(separator), want) << price.units << " " << price.decimals;
    }
  }
}

// One odds value on one grid, with the texts of the nearest grid price at or below it (down) and
// at or above it (up); "none" marks a side with no grid price. An odds value that sits on a grid
// price gets that price both ways.
struct NeighbourCase {
  Real odds;
  Grid grid;
  const char* down;
  const char* up;
};

// The ladder rows walk each change of step: 0.01 below 2, then 0.02 to 3, 0.05 to 4, 0.10 to 6,
// 0.20 to 10, 0.50 to 20, 1 to 30, 2 to 50, 5 to 100 and 10 to 1000. Below 1.01 there is no down
// price and above 1000 no up price, while 1234.5678 on three decimals still has both.
TEST(Neighbours, AtTheLadderEdgesAndOnTheDecimalGrids) {
  const NeighbourCase cases[] = {
      {1.005L, Grid::kLadder, "none", "1.01"},
      {1.01L, Grid::kLadder, "1.01", "1.01"},
      {1.999L, Grid::kLadder, "1.99", "2.00"},
      {2.00L, Grid::kLadder, "2.00", "2.00"},
      {2.01L, Grid::kLadder, "2.00", "2.02"},
      {2.99L, Grid::kLadder, "2.98", "3.00"},
      {3.01L, Grid::kLadder, "3.00", "3.05"},
      {3.99L, Grid::kLadder, "3.95", "4.00"},
      {4.05L, Grid::kLadder, "4.00", "4.10"},
      {5.95L, Grid::kLadder, "5.90", "6.00"},
      {6.10L, Grid::kLadder, "6.00", "6.20"},
      {9.90L, Grid::kLadder, "9.80", "10.00"},
      {10.20L, Grid::kLadder, "10.00", "10.50"},
      {19.90L, Grid::kLadder, "19.50", "20.00"},
      {20.50L, Grid::kLadder, "20.00", "21.00"},
      {29.50L, Grid::kLadder, "29.00", "30.00"},
      {31.00L, Grid::kLadder, "30.00", "32.00"},
      {49.00L, Grid::kLadder, "48.00", "50.00"},
      {52.00L, Grid::kLadder, "50.00", "55.00"},
      {99.00L, Grid::kLadder, "95.00", "100.00"},
      {105.0L, Grid::kLadder, "100.00", "110.00"},
      {999.0L, Grid::kLadder, "990.00", "1000.00"},
      {1000.0L, Grid::kLadder, "1000.00", "1000.00"},
      {1001.0L, Grid::kLadder, "1000.00", "none"},
      {1.004L, Grid::kTwoDecimals, "none", "1.01"},
      {2.035L, Grid::kTwoDecimals, "2.03", "2.04"},
      {2.04L, Grid::kTwoDecimals, "2.04", "2.04"},
      {2.0345L, Grid::kThreeDecimals, "2.034", "2.035"},
      {1234.5678L, Grid::kThreeDecimals, "1234.567", "1234.568"},
  };
  for (const NeighbourCase& c : cases) {
    const Neighbours nb = FindNeighbours(c.odds, c.grid);
    // The odds are printed as a double only to label a failure.
    EXPECT_EQ(Text(nb.down), c.down) << static_cast<double>(c.odds);
    EXPECT_EQ(Text(nb.up), c.up) << static_cast<double>(c.odds);
  }
}

// Odds of 1 or less, NaN and 1e13 all throw InputError; 1.0 itself counts as no price.
TEST(Neighbours, RefuseOddsThatAreNoPrice) {
  for (const Real odds : {1.0L, 0.5L, -2.0L, static_cast<Real>(NAN), 1e13L}) {
    EXPECT_THROW(FindNeighbours(odds, Grid::kTwoDecimals), InputError);
  }
}

// A named market for the parameterized test below. prices lists the expected posted texts in the
// order of the odds, and the name becomes the test's suffix.
struct ModeCase {
  const char* name;
  std::vector<Real> odds;
  Grid grid;
  RoundingMode mode;
  std::vector<const char*> prices;
};

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, PostsThePrices) {
  const ModeCase& c = GetParam();
  const RoundedMarket r = RoundToGrid(c.odds, 1, 0.895L, c.grid, c.mode);
  // ASSERT ends the test on a size mismatch, so the loop never indexes past r.prices.
  ASSERT_EQ(r.prices.size(), c.prices.size());
  for (std::size_t i = 0; i < c.prices.size(); ++i) EXPECT_EQ(r.prices[i].Text(), c.prices[i]);
}

// 2.035 3.101 3.295 is 2.10 3.20 3.40 at 0.895; halfway values go up when rounding to nearest.
INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         ::testing::Values(ModeCase{"nearest",
                                                    {2.035L, 3.101L, 3.295L},
                                                    Grid::kTwoDecimals,
                                                    RoundingMode::kNearest,
                                                    {"2.04", "3.10", "3.30"}},
                                           ModeCase{"down",
                                                    {2.035L, 3.101L, 3.295L},
                                                    Grid::kTwoDecimals,
                                                    RoundingMode::kDown,
                                                    {"2.03", "3.10", "3.29"}},
                                           ModeCase{"target",
                                                    {2.035L, 3.101L, 3.295L},
                                                    Grid::kTwoDecimals,
                                                    RoundingMode::kClosestToTarget,
                                                    {"2.03", "3.11", "3.30"}},
                                           ModeCase{"ladder_nearest",
                                                    {2.035L, 3.101L, 3.295L},
                                                    Grid::kLadder,
                                                    RoundingMode::kNearest,
                                                    {"2.04", "3.10", "3.30"}},
                                           ModeCase{"ladder_down",
                                                    {2.035L, 3.101L, 3.295L},
                                                    Grid::kLadder,
                                                    RoundingMode::kDown,
                                                    {"2.02", "3.10", "3.25"}},
                                           ModeCase{"three_decimals_halfway",
                                                    {1.0005L, 2.0025L},
                                                    Grid::kThreeDecimals,
                                                    RoundingMode::kNearest,
                                                    {"1.001", "2.003"}},
                                           ModeCase{"below_the_grid_goes_up",
                                                    {1.002L, 30.0L},
                                                    Grid::kTwoDecimals,
                                                    RoundingMode::kNearest,
                                                    {"1.01", "30.00"}},
                                           ModeCase{"above_the_ladder_comes_down",
                                                    {1.001L, 1500.0L},
                                                    Grid::kLadder,
                                                    RoundingMode::kClosestToTarget,
                                                    {"1.01", "1000.00"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first ladder price is 1.01, so kDown has nothing at or below 1.005 and throws. 0.98 is no
// valid odds at all and throws even under kNearest.
TEST(RoundToGrid, DownHasNoPriceBelowTheFirst) {
  const std::vector<Real> odds{1.005L, 3.0L};
  EXPECT_THROW(RoundToGrid(odds, 1, 0.9L, Grid::kLadder, RoundingMode::kDown), InputError);
  const std::vector<Real> no_price{0.98L, 3.0L};
  EXPECT_THROW(RoundToGrid(no_price, 1, 0.9L, Grid::kLadder, RoundingMode::kNearest), InputError);
}

// The reported payout, recomputed from the posted texts alone; and the closest-to-target choice
// checked against every one of the 2^n up/down choices.
TEST(RoundToGrid, PayoutAfterRoundingAndTheClosestChoice) {
  // The seed is fixed, so every run draws the same 600 markets.
  std::mt19937_64 random(3);
  // Odds from 1.02 up to 60 have a price on each side on every grid, so both neighbours exist and
  // the dereferences below never meet an empty optional.
  std::uniform_real_distribution<double> odds_value(1.02, 60.0);
  // Two to nine outcomes keep the exhaustive search at no more than 2^9 = 512 combinations per
  // trial.
  std::uniform_int_distribution<int> size(2, 9);
  const Grid grids[] = {Grid::kTwoDecimals, Grid::kThreeDecimals, Grid::kLadder};
  for (int trial = 0; trial < 600; ++trial) {
    std::vector<Real> odds(static_cast<std::size_t>(size(random)));
    for (Real& o : odds) o = odds_value(random);
    // The grids take turns, so each is used in 200 trials.
    const Grid grid = grids[trial % 3];
    const Real target = 0.9L;
    Real best = INFINITY;
    std::vector<Neighbours> nbs;
    for (const Real o : odds) nbs.push_back(FindNeighbours(o, grid));
    // Bit i of mask picks down (1) or up (0) for outcome i, so mask 0 takes every up price. The
    // payout of a combination is 1/sum(1/price): two prices of 2.00 give a booksum of 1 and a
    // payout of 1. best ends as the smallest distance from target over all combinations.
    for (unsigned mask = 0; mask < (1U << odds.size()); ++mask) {
      Real booksum = 0.0L;
      for (std::size_t i = 0; i < odds.size(); ++i) {
        const Price& p = ((mask >> i) & 1U) ? *nbs[i].down : *nbs[i].up;
        // Prices are read back from their texts, so the reference sees only what would be posted,
        // not how Price stores its units.
        booksum += 1.0L / std::strtold(p.Text().c_str(), nullptr);
      }
      best = std::fmin(best, std::fabs(1.0L / booksum - target));
    }
    for (const RoundingMode mode :
         {RoundingMode::kNearest, RoundingMode::kDown, RoundingMode::kClosestToTarget}) {
      const RoundedMarket r = RoundToGrid(odds, 1, target, grid, mode);
      Real booksum = 0.0L;
      for (std::size_t i = 0; i < odds.size(); ++i) {
        const Real posted = std::strtold(r.prices[i].Text().c_str(), nullptr);
        booksum += 1.0L / posted;
        if (mode == RoundingMode::kDown) {
          // kDown must not post above the input. The relative slack of 1e-15 covers an input that
          // falls on a grid price, whose parsed text can land a hair above the input.
          EXPECT_LE(posted, odds[i] * (1.0L + 1e-15L));
        }
        // In every mode the posted price is one of the two neighbours, never one further away.
        EXPECT_TRUE(posted == std::strtold(nbs[i].down->Text().c_str(), nullptr) ||
                    posted == std::strtold(nbs[i].up->Text().c_str(), nullptr));
      }
      // The reported payout must equal the one rebuilt from the posted texts alone.
      EXPECT_NEAR(r.payout, 1.0L / booksum, 1e-17L);
      if (mode == RoundingMode::kClosestToTarget) {
        // Closest-to-target must reach the exhaustive optimum, so no combination may beat its
        // choice here.
        EXPECT_NEAR(std::fabs(r.payout - target), best, 1e-17L);
      }
    }
  }
}

// Thirty outcomes give 2^30 combinations, too many for the exhaustive check above. Here the odds
// run from 20.0013 in steps of 1.3713 up to about 59.77, and the only demand is that
// closest-to-target ends no farther from 0.95 than nearest rounding does.
TEST(RoundToGrid, ClosestToTargetScalesToManyOutcomes) {
  std::vector<Real> odds;
  for (int i = 0; i < 30; ++i) odds.push_back(20.0013L + 1.3713L * i);
  const RoundedMarket r =
      RoundToGrid(odds, 1, 0.95L, Grid::kTwoDecimals, RoundingMode::kClosestToTarget);
  EXPECT_EQ(r.prices.size(), 30U);
  const RoundedMarket nearest =
      RoundToGrid(odds, 1, 0.95L, Grid::kTwoDecimals, RoundingMode::kNearest);
  EXPECT_LE(std::fabs(r.payout - 0.95L), std::fabs(nearest.payout - 0.95L));
}

}  // namespace
}  // namespace payout::market

namespace payout::market {
namespace {

// Same value, bit for bit: NaN (an undefined method's parameter) matches NaN.
bool Same(Real a, Real b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Compares every field of two method results. parameter and residual go through Same, so a NaN on
// both sides passes, and where labels the round in failure messages.
void ExpectSame(const MethodResult& a, const MethodResult& b, const std::string& where) {
  EXPECT_EQ(a.status, b.status) << where;
  EXPECT_TRUE(Same(a.parameter, b.parameter)) << where;
  EXPECT_EQ(a.iterations, b.iterations) << where;
  EXPECT_TRUE(Same(a.residual, b.residual)) << where;
  EXPECT_EQ(a.reason, b.reason) << where;
}

void ExpectSameValues(const std::vector<Real>& a, const std::vector<Real>& b,
                      const std::string& where) {
  // An ASSERT inside a void helper returns only from the helper, so on a size mismatch the loop is
  // skipped and the calling test carries on.
  ASSERT_EQ(a.size(), b.size()) << where;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Same(a[i], b[i])) << where << " " << i;
}

// One workspace through markets of changing size, with and without a grid and fair values,
// including ones that throw: each answer is what a fresh call gives, nothing left over. The
// overload that returns refusals gives the same answers, and a refusal's message is the one
// thrown.
TEST(RepriceWorkspace, ReusedFromMarketToMarketGivesWhatAFreshCallGives) {
  // The seed is fixed, so the 400 markets repeat from run to run.
  std::mt19937_64 random(7);
  // There are two workspaces, one for the throwing overload and one for the refusing overload, so
  // each carries its own leftovers from every earlier market.
  RepriceWorkspace workspace, refusing;
  int thrown = 0, refused = 0;
  for (int round = 0; round < 400; ++round) {
    // random() % 9 is 0 to 8, so each market has 2 to 10 outcomes.
    const std::size_t n = 2 + static_cast<std::size_t>(random() % 9);
    Market m;
    // Only the odds of the generated market are kept.
    m.odds = testing::MakeMarket(random, n, 1, 0.0L, 0.3L).odds;
    // Every third market gets names, so a workspace sees markets with and without them in turn.
    if (round % 3 == 0) m.names.assign(n, "o");
    RepriceRequest request;
    // Methods cycle through MethodTable in order, one per round.
    request.method = MethodTable()[static_cast<std::size_t>(round) % MethodTable().size()].value;
    // Even rounds set a grid, cycling through the three with (round / 2) % 3; odd rounds leave the
    // request's default.
    if (round % 2 == 0) request.grid = static_cast<Grid>((round / 2) % 3);
    // The mode changes every six rounds and fair values are asked for every fifth round, so the
    // settings combine in many ways across the 400 rounds.
    request.mode = static_cast<RoundingMode>((round / 6) % 3);
    request.with_fair = round % 5 == 0;
    const Real target = round % 7 == 0 ? 1.2L : 0.9L;  // Shin cannot give a payout above 1
    const std::string where = std::to_string(round) + " " + std::string(MethodName(request.method));
    std::optional<RepricedMarket> fresh;
    std::string fresh_error, reused_error;
    // The fresh call, with no workspace, is the reference, and its error message is kept for
    // comparison.
    try {
      fresh = RepriceAtTarget(m, target, request);
    } catch (const InputError& e) {
      fresh_error = e.Message();
    }
    try {
      // The reused answer is read through the returned reference before the workspace is used
      // again.
      const RepricedMarket& reused = RepriceAtTarget(m, target, request, workspace);
      // If the fresh call threw, the reused call must throw too; reaching this line would mean it
      // accepted what a fresh call refused.
      ASSERT_TRUE(fresh) << where << ": " << fresh_error;
      ExpectSame(reused.result, fresh->result, where);
      ExpectSame(reused.fair_result, fresh->fair_result, where);
      ExpectSameValues(reused.fair, fresh->fair, where);
      ExpectSameValues(reused.odds, fresh->odds, where);
      EXPECT_TRUE(Same(reused.payout, fresh->payout)) << where;
      ASSERT_EQ(reused.rounded.has_value(), fresh->rounded.has_value()) << where;
      if (reused.rounded) {
        EXPECT_EQ(reused.rounded->prices, fresh->rounded->prices) << where;
        EXPECT_TRUE(Same(reused.rounded->payout, fresh->rounded->payout)) << where;
      }
    } catch (const InputError& e) {
      reused_error = e.Message();
      ++thrown;
    }
    // Both messages are empty when both calls succeeded; otherwise they must be the same message.
    EXPECT_EQ(reused_error, fresh_error) << where;
    // refusal starts as "stale", so a refusal that left it untouched cannot match a fresh error.
    std::string refusal = "stale", refusing_error;
    try {
      // This overload reports a refusal by returning nullptr with the message in refusal. It may
      // still throw, and either way the message must equal the fresh one.
      const RepricedMarket* r = RepriceAtTarget(m, target, request, refusing, refusal);
      if (r == nullptr) {
        refusing_error = refusal;
        ++refused;
      } else {
        ASSERT_TRUE(fresh) << where;
        ExpectSame(r->result, fresh->result, where);
        ExpectSameValues(r->odds, fresh->odds, where);
        EXPECT_TRUE(Same(r->payout, fresh->payout)) << where;
        ASSERT_EQ(r->rounded.has_value(), fresh->rounded.has_value()) << where;
        if (r->rounded) {
          EXPECT_EQ(r->rounded->prices, fresh->rounded->prices) << where;
        }
      }
    } catch (const InputError& e) {
      refusing_error = e.Message();
    }
    EXPECT_EQ(refusing_error, fresh_error) << where;
  }
  // Positive counts show that the rounds reached the error paths of both overloads, not only
  // successes.
  EXPECT_GT(thrown, 0);  // the errors were met too
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace payout::market

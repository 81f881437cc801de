// The margin methods and the odds at a target payout, as properties over seeded random markets
// and as the identities the methods are known by.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/odds_format.h"
#include "market/reprice.h"
#include "market/solver.h"
#include "market_support.h"

namespace payout::market {
namespace {

using testing::MakeMarket;
using testing::RandomMarket;

Real Sum(const std::vector<Real>& v) {
  Real s = 0.0L;
  for (const Real x : v) s += x;
  return s;
}

// Markets of 2 to 12 outcomes, one to three winners, margins from -4% to +35%.
std::vector<RandomMarket> RandomMarkets(int count) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int> size(2, 12);
  std::vector<RandomMarket> markets;
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::size_t>(size(random));
    const int winners = (i % 4 == 3 && n > 3) ? 1 + i % 3 : 1;
    markets.push_back(MakeMarket(random, n, winners, -0.04L, 0.35L));
  }
  return markets;
}

bool ShinApplies(const RandomMarket& m) {
  return m.winners == 1 && Sum(ImpliedProbabilities(m.odds)) >= 1.0L;
}

class MethodTest : public ::testing::TestWithParam<MethodRow> {};

TEST_P(MethodTest, FairProbabilitiesSumToTheWinners) {
  const Method method = GetParam().value;
  for (const RandomMarket& m : RandomMarkets(400)) {
    const std::vector<Real> implied = ImpliedProbabilities(m.odds);
    std::vector<Real> fair(m.odds.size());
    const MethodResult r = RemoveMargin(method, implied, m.winners, fair);
    if (method == Method::kShin && !ShinApplies(m)) {
      EXPECT_EQ(r.status, Status::kUndefined) << m.Describe();
      continue;
    }
    ASSERT_TRUE(r.Ok()) << m.Describe() << ": " << r.reason;
    EXPECT_LE(std::fabs(Sum(fair) - m.winners), kResidualLimit) << m.Describe();
    EXPECT_LE(r.residual, kResidualLimit);
    EXPECT_EQ(r.iterations == 0, r.status == Status::kClosedForm);
  }
}

TEST_P(MethodTest, RepricingAtTheOwnPayoutGivesTheOddsBack) {
  const Method method = GetParam().value;
  for (const RandomMarket& m : RandomMarkets(400)) {
    if (method == Method::kShin && !ShinApplies(m)) continue;
    const Measures measures = Measure(ImpliedProbabilities(m.odds), m.winners);
    std::vector<Real> back(m.odds.size());
    const MethodResult r = Reprice(method, m.odds, m.winners, measures.payout, back);
    ASSERT_TRUE(r.Ok()) << m.Describe() << ": " << r.reason;
    for (std::size_t i = 0; i < m.odds.size(); ++i) {
      EXPECT_NEAR(back[i] / m.odds[i], 1.0L, 1e-12L) << m.Describe() << " outcome " << i;
    }
  }
}

TEST_P(MethodTest, ALargerTargetNeverShortensAnyOdds) {
  const Method method = GetParam().value;
  for (const RandomMarket& m : RandomMarkets(150)) {
    std::vector<Real> previous;
    for (Real target = 0.80L; target <= 0.99L; target += 0.01L) {
      std::vector<Real> odds(m.odds.size());
      const MethodResult r = Reprice(method, m.odds, m.winners, target, odds);
      if (!r.Ok()) {
        EXPECT_EQ(method, Method::kShin) << m.Describe() << ": " << r.reason;
        previous.clear();
        continue;
      }
      Real sum = 0.0L;
      for (const Real o : odds) sum += 1.0L / o;
      EXPECT_NEAR(m.winners / sum, target, 1e-15L) << m.Describe();
      // In implied probabilities, so that a longshot the additive step takes through zero
      // (odds through infinity to below zero: no price) still counts.
      for (std::size_t i = 0; i < previous.size(); ++i) {
        EXPECT_LE(1.0L / odds[i], 1.0L / previous[i] + 1e-18L)
            << m.Describe() << " at " << static_cast<double>(target);
      }
      previous = odds;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllMethods, MethodTest, ::testing::ValuesIn(MethodTable()),
                         [](const auto& info) {
                           std::string name(info.param.name);
                           std::erase(name, '-');
                           return name;
                         });

// A batch leaves the parameter out, and power then skips its fair solve: the odds and the
// verdict stay those of the full reprice, bit for bit, over ordinary and extreme markets.
TEST(Power, LeavingTheParameterOutKeepsTheOdds) {
  std::vector<RandomMarket> markets = RandomMarkets(400);
  for (const std::vector<Real>& odds : std::vector<std::vector<Real>>{
           {1.0000001L, 1e14L, 1e14L}, {1.001L, 1.001L, 1e9L}, {1e6L, 1e6L, 1.0000001L}}) {
    markets.push_back(RandomMarket{odds, 1});
  }
  for (const RandomMarket& m : markets) {
    for (const Real target : {0.80L, 0.95L, 0.999L}) {
      std::vector<Real> full(m.odds.size()), lean(m.odds.size());
      const MethodResult a = Reprice(Method::kPower, m.odds, m.winners, target, full);
      const MethodResult b =
          Reprice(Method::kPower, m.odds, m.winners, target, lean, Parameter::kLeftOut);
      ASSERT_EQ(a.status, b.status) << m.Describe();
      if (!a.Ok()) continue;
      EXPECT_TRUE(std::isnan(b.parameter));
      EXPECT_EQ(a.residual, b.residual) << m.Describe();
      for (std::size_t i = 0; i < full.size(); ++i) EXPECT_EQ(full[i], lean[i]) << m.Describe();
    }
  }
}

// For a batch that shows the odds with a few decimals, power's odds may come from double alone,
// but only where they round to the digits of the solve in Real, the payout's six included, and
// that solve answers. At twelve decimals double's last digits show: the guard must send many
// markets back, and every one it keeps must still match.
TEST(Power, OddsForShowingRoundAsTheSolveInReal) {
  std::vector<RandomMarket> markets = RandomMarkets(300);
  for (const std::vector<Real>& odds : std::vector<std::vector<Real>>{
           {1.0000001L, 1e14L, 1e14L}, {1.001L, 1.001L, 1e9L}, {1e6L, 1e6L, 1.0000001L}}) {
    markets.push_back(RandomMarket{odds, 1});
  }
  for (const int decimals : {0, 3, 6, 12}) {
    int tried = 0, quick = 0;
    for (const RandomMarket& m : markets) {
      for (const Real target : {0.80L, 0.95L, 1.02L}) {
        std::vector<Real> shown(m.odds.size()), real(m.odds.size());
        Real payout = 0.0L;
        ++tried;
        if (!PowerOddsForShowing(m.odds, m.winners, target, decimals, shown, payout)) continue;
        ++quick;
        const MethodResult r =
            Reprice(Method::kPower, m.odds, m.winners, target, real, Parameter::kLeftOut);
        ASSERT_TRUE(r.Ok()) << m.Describe();
        for (std::size_t i = 0; i < real.size(); ++i) {
          ASSERT_GT(real[i], 1.0L) << m.Describe();
          EXPECT_EQ(FormatDecimals(shown[i], decimals), FormatDecimals(real[i], decimals))
              << m.Describe() << " at " << static_cast<double>(target);
        }
        EXPECT_EQ(FormatDecimals(payout, 6), FormatDecimals(PayoutOfOdds(real, m.winners), 6))
            << m.Describe();
      }
    }
    if (decimals <= 6) {
      EXPECT_GT(quick, tried * 9 / 10) << decimals << " decimals";
    } else {
      EXPECT_LT(quick, tried * 9 / 10) << decimals << " decimals";
    }
  }
}

TEST(Additive, IsMarginWeightsProportionalToTheOdds) {
  for (const RandomMarket& m : RandomMarkets(200)) {
    if (m.winners != 1) continue;
    const std::vector<Real> implied = ImpliedProbabilities(m.odds);
    std::vector<Real> fair(m.odds.size());
    RemoveMargin(Method::kAdditive, implied, 1, fair);
    const Real n = static_cast<Real>(m.odds.size());
    const Real margin = Sum(implied) - 1.0L;
    for (std::size_t i = 0; i < fair.size(); ++i) {
      const Real weighted = n * m.odds[i] / (n - margin * m.odds[i]);
      EXPECT_NEAR(1.0L / fair[i] / weighted, 1.0L, 1e-15L) << m.Describe();
    }
  }
}

TEST(OddsRatio, MovesEveryLogitByTheSameAmount) {
  for (const RandomMarket& m : RandomMarkets(200)) {
    const std::vector<Real> implied = ImpliedProbabilities(m.odds);
    std::vector<Real> fair(m.odds.size());
    const MethodResult r = RemoveMargin(Method::kOddsRatio, implied, m.winners, fair);
    auto logit = [](Real p) { return std::log(p / (1.0L - p)); };
    for (std::size_t i = 0; i < fair.size(); ++i) {
      EXPECT_NEAR(logit(implied[i]) - logit(fair[i]), std::log(r.parameter), 1e-14L)
          << m.Describe();
    }
  }
}

TEST(Multiplicative, RepricesAsOddsTimesTargetOverRate) {
  const std::vector<Real> odds{2.10L, 3.20L, 3.40L};
  const Real rate = Measure(ImpliedProbabilities(odds), 1).payout;
  std::vector<Real> out(3);
  Reprice(Method::kMultiplicative, odds, 1, 0.895L, out);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(out[i], ScaleToPayout(odds[i], 0.895L, rate));
}

// A longshot in a high-margin market: the equal margin and the standard-error step exceed its
// implied probability. The values are reported as they are, for the caller to flag.
TEST(FlaggedMethods, KeepNegativeProbabilitiesUnclamped) {
  const std::vector<Real> odds{1.30L, 4.50L, 9.00L, 40.0L};
  const std::vector<Real> implied = ImpliedProbabilities(odds);
  const Real margin = (Sum(implied) - 1.0L) / 4.0L;
  for (const Method method : {Method::kAdditive, Method::kStandardError}) {
    std::vector<Real> fair(4);
    const MethodResult r = RemoveMargin(method, implied, 1, fair);
    EXPECT_TRUE(r.Ok());
    EXPECT_FALSE(IsProbability(fair[3]))
        << MethodName(method) << " " << static_cast<double>(fair[3]);
    EXPECT_NEAR(Sum(fair), 1.0L, 1e-18L);
  }
  std::vector<Real> fair(4);
  RemoveMargin(Method::kAdditive, implied, 1, fair);
  EXPECT_EQ(fair[3], implied[3] - margin);
}

TEST(Shin, AppliesOnlyWhereItsModelHolds) {
  std::vector<Real> fair(3), out(3);
  const std::vector<Real> sure_gain{2.10L, 4.00L, 4.50L};
  EXPECT_EQ(RemoveMargin(Method::kShin, ImpliedProbabilities(sure_gain), 1, fair).status,
            Status::kUndefined);
  const std::vector<Real> places{1.20L, 1.60L, 2.60L, 4.00L};
  std::vector<Real> fair4(4);
  EXPECT_EQ(RemoveMargin(Method::kShin, ImpliedProbabilities(places), 2, fair4).status,
            Status::kUndefined);
  // A payout above 1 needs z < 0.
  const std::vector<Real> odds{2.10L, 3.20L, 3.40L};
  EXPECT_EQ(Reprice(Method::kShin, odds, 1, 1.02L, out).status, Status::kUndefined);
  EXPECT_TRUE(Reprice(Method::kPower, odds, 1, 1.02L, out).Ok());
}

TEST(Shin, ABooksumOfOneNeedsNoInsiders) {
  const std::vector<Real> implied{0.5L, 0.25L, 0.25L};
  std::vector<Real> fair(3);
  const MethodResult r = RemoveMargin(Method::kShin, implied, 1, fair);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.parameter, 0.0L);
  EXPECT_EQ(fair, implied);
}

// Shin's and odds-ratio's roots are approached in double and finished in Real; markets where
// double cannot get close (longshots at 10^7 and 10^9, near-certain favourites, a booksum just
// above 1) still meet the residual limit, at the fair values and at the target.
TEST(QuickSolves, ConvergeOnExtremeMarkets) {
  const std::vector<std::vector<Real>> markets{{1.0000001L, 1e7L, 1e7L},
                                               {1.001L, 1.001L, 1e9L},
                                               {2.0L, 2.0L - 1e-15L},
                                               {1.5L, 3.0L - 1e-12L},
                                               {1.01L, 110.0L, 900.0L}};
  for (const Method method : {Method::kShin, Method::kOddsRatio}) {
    for (const std::vector<Real>& odds : markets) {
      const std::string where =
          std::string(MethodName(method)) + " " + std::to_string(static_cast<double>(odds[1]));
      std::vector<Real> fair(odds.size()), out(odds.size());
      const MethodResult r = RemoveMargin(method, ImpliedProbabilities(odds), 1, fair);
      ASSERT_TRUE(r.Ok()) << where << ": " << r.reason;
      EXPECT_LE(std::fabs(Sum(fair) - 1.0L), kResidualLimit) << where;
      // A payout the model cannot reach for the market is its verdict, not a failed solve.
      const MethodResult at = Reprice(method, odds, 1, 0.95L, out);
      if (at.status == Status::kUndefined) continue;
      ASSERT_TRUE(at.Ok()) << where << ": " << at.reason;
      EXPECT_LE(at.residual, kResidualLimit) << where;
    }
  }
}

// Margins far from the starting guesses: the bracket has to widen several times.
TEST(Solver, WidensTheBracketForExtremeMarkets) {
  const std::vector<std::vector<Real>> markets{
      {1.01L, 1.02L},                     // booksum near 2
      {1.20L, 1.25L, 1.30L},              // booksum 2.4
      {1.001L, 800.0L, 900.0L, 1000.0L},  // one near-certainty
      {3.5L, 3.5L, 3.5L},                 // payout above 1
  };
  for (const auto& odds : markets) {
    const std::vector<Real> implied = ImpliedProbabilities(odds);
    for (const MethodRow& row : MethodTable()) {
      const Method method = row.value;
      std::vector<Real> fair(odds.size());
      const MethodResult r = RemoveMargin(method, implied, 1, fair);
      if (r.status == Status::kUndefined) continue;
      EXPECT_TRUE(r.Ok()) << MethodName(method) << " " << r.reason;
      EXPECT_LE(std::fabs(Sum(fair) - 1.0L), kResidualLimit) << MethodName(method);
      EXPECT_LT(r.iterations, 40) << MethodName(method);
    }
  }
}

TEST(Solver, WidensFromAFarGuessAndReportsWhenThereIsNoRoot) {
  constexpr Real kInf = INFINITY;
  // Flat far from its root, where Newton steps are useless.
  auto far = [](Real x) {
    const Real c = std::cosh(x - 1e6L);
    return Evaluation{std::tanh(x - 1e6L), 1.0L / (c * c)};
  };
  const Root found = FindRoot(far, 0.0L, {-kInf, kInf}, Slope::kIncreasing, 1e-18L);
  EXPECT_TRUE(found.bracketed);
  EXPECT_NEAR(found.x, 1e6L, 1e-9L);

  // Positive everywhere on the domain: the bracket runs into the end and gives up.
  auto none = [](Real x) { return Evaluation{1.0L + x * x, 2.0L * x}; };
  const Root missing = FindRoot(none, 0.5L, {0.0L, 1.0L}, Slope::kIncreasing, 1e-18L);
  EXPECT_FALSE(missing.bracketed);
  EXPECT_LE(missing.evaluations, 200);
}

TEST(Reprice, RefusesATargetNoOddsAboveOneReach) {
  const std::vector<Real> odds{2.10L, 3.20L, 3.40L};
  std::vector<Real> out(3);
  for (const Real target :
       {0.0L, 1.0L / 3.0L, -0.9L, static_cast<Real>(NAN), static_cast<Real>(INFINITY)}) {
    EXPECT_THROW(Reprice(Method::kPower, odds, 1, target, out), InputError);
  }
}

TEST(Measures, OfAMarketWithSeveralWinners) {
  // Two places among 1.20 1.50 2.50 4.00: booksum 2.15 for two winners.
  const std::vector<Real> odds{1.20L, 1.50L, 2.50L, 4.00L};
  const Measures m = Measure(ImpliedProbabilities(odds), 2);
  EXPECT_NEAR(m.booksum, 2.15L, 1e-18L);
  EXPECT_NEAR(m.payout, 2.0L / 2.15L, 1e-18L);
  EXPECT_NEAR(m.overround, 0.075L, 1e-18L);
  EXPECT_NEAR(m.hold, 1.0L - 2.0L / 2.15L, 1e-18L);
}

TEST(SureGain, StakesReturnOnePerWinnerForLessThanThat) {
  const std::vector<Real> odds{2.10L, 4.00L, 4.50L};
  const std::vector<Real> implied = ImpliedProbabilities(odds);
  const Measures m = Measure(implied, 1);
  ASSERT_TRUE(HasSureGain(m, 1));
  const SureGain gain = LockInGain(implied, 1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(gain.stakes[i] * odds[i], 1.0L, 1e-18L);
  EXPECT_NEAR(gain.total_stake, m.booksum, 1e-18L);
  EXPECT_NEAR(gain.gain, 1.0L - m.booksum, 1e-18L);
  EXPECT_FALSE(HasSureGain(Measure(ImpliedProbabilities(std::vector<Real>{2.0L, 2.0L}), 1), 1));
}

TEST(Validate, NamesTheOffendingValue) {
  struct Case {
    Market market;
    const char* message;
  };
  const Case cases[] = {
      {{{2.0L}, {}, 1}, "a market needs at least two outcomes, got 1"},
      {{{}, {}, 1}, "a market needs at least two outcomes, got 0"},
      {{{2.0L, 1.0L}, {}, 1}, "odds 1 of outcome 2 is not a finite number above 1"},
      {{{2.0L, NAN}, {}, 1}, "odds nan of outcome 2 is not a finite number above 1"},
      {{{2.0L, 0.5L, 3.0L}, {}, 1}, "odds 0.5 of outcome 2 is not a finite number above 1"},
      {{{2.0L, 3.0L}, {"a"}, 1}, "1 names for 2 outcomes"},
      {{{2.0L, 3.0L}, {}, 2}, "winners 2 is not between 1 and 1"},
  };
  for (const Case& c : cases) {
    try {
      Validate(c.market);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const InputError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace payout::market

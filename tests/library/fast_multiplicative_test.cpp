// MultiplicativeInDoubles against its oracle, the library's own multiplicative method in Real
// rounded to double: every probability it vouches for is that value, bit for bit. With the x87
// format as Real its bound is wide enough that it declines a few per cent of the values, so
// both of its answers are exercised; with binary128 it almost never declines.
#include "library/fast_multiplicative.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "market/margin.h"
#include "market/market.h"

namespace payout::library {
namespace {

using market::Real;

std::vector<double> Oracle(const std::vector<double>& odds, int winners) {
  const std::vector<Real> wide(odds.begin(), odds.end());
  std::vector<Real> fair(odds.size());
  market::RemoveMargin(market::Method::kMultiplicative, market::ImpliedProbabilities(wide), winners,
                       fair);
  return {fair.begin(), fair.end()};
}

TEST(MultiplicativeInDoubles, GivesTheRealValueRoundedWheneverItAnswers) {
  std::mt19937_64 random(21);
  // Odds near 1, as books price favourites, up to long shots, and a few at the range's end.
  std::uniform_real_distribution<double> exponent(0.0, 1.0);
  std::size_t answered = 0, values = 0;
  for (const std::size_t n : {2U, 3U, 5U, 12U, 40U}) {
    for (int trial = 0; trial < 20000; ++trial) {
      std::vector<double> odds(n);
      for (double& o : odds) {
        o = trial % 100 == 0 ? 0x1p50 : 1.0 + std::pow(1000.0, exponent(random)) / 100.0;
      }
      const int winners = 1 + static_cast<int>(random() % (n - 1));
      std::vector<double> fast(n);
      const bool ok = MultiplicativeInDoubles(odds, winners, fast);
      ++values;
      if (!ok) continue;
      ++answered;
      const std::vector<double> expected = Oracle(odds, winners);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(fast[i], expected[i])
            << std::hexfloat << "odds[" << i << "] = " << odds[i] << " of " << n << ", winners "
            << winners << ": " << fast[i] << " against " << expected[i];
      }
    }
  }
  EXPECT_GT(answered, values / 2);
}

TEST(MultiplicativeInDoubles, DeclinesWhatItCannotVouchFor) {
  std::vector<double> out(3);
  const double inf = INFINITY;
  for (const std::vector<double>& odds : std::vector<std::vector<double>>{{2.0, 3.0, 1.0},
                                                                          {2.0, 3.0, 0.5},
                                                                          {2.0, NAN, 4.0},
                                                                          {2.0, 3.0, inf},
                                                                          {2.0, 3.0, 0x1p51},
                                                                          {2.0}}) {
    EXPECT_FALSE(MultiplicativeInDoubles(odds, 1, out)) << odds.size();
  }
  const std::vector<double> odds{2.1, 3.2, 3.4};
  EXPECT_FALSE(MultiplicativeInDoubles(odds, 0, out));
  EXPECT_FALSE(MultiplicativeInDoubles(odds, 3, out));
  EXPECT_FALSE(MultiplicativeInDoubles(odds, 1, std::span(out).first(2)));
}

}  // namespace
}  // namespace payout::library

// MultiplicativeInDoubles and MultiplicativeMarketsInDoubles against their oracle, the library's
// own multiplicative method in Real rounded to double: every probability they vouch for is
// that value, bit for bit. With the x87
// format as Real its bound is wide enough that it declines a few per cent of the values, so
// both of its answers are exercised; with binary128 it almost never declines.
#include "library/fast_multiplicative.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Answers many markets as the package's caller does: the fast way up to the first market it
// declines, that one from the oracle, and on from the next. Checks each answered value against
// the oracle and returns how many markets were declined.
std::size_t CheckMarkets(const std::vector<double>& odds, std::size_t n, int winners) {
  const std::size_t markets = odds.size() / n;
  std::vector<double> out(odds.size());
  std::size_t declined = 0;
  for (std::size_t m = 0; m < markets; ++m) {
    const std::size_t answered = MultiplicativeMarketsInDoubles(
        std::span(odds).subspan(m * n), n, winners, std::span(out).subspan(m * n));
    EXPECT_LE(answered, markets - m);
    for (const std::size_t end = m + answered; m < end; ++m) {
      const std::vector<double> row(odds.begin() + m * n, odds.begin() + (m + 1) * n);
      const std::vector<double> expected = Oracle(row, winners);
      for (std::size_t i = 0; i < n; ++i) {
        if (out[m * n + i] != expected[i]) {
          ADD_FAILURE() << std::hexfloat << "market " << m << " of " << n << " (winners " << winners
                        << "), outcome " << i << " at odds " << odds[m * n + i] << ": "
                        << out[m * n + i] << " against " << expected[i];
          return declined;
        }
      }
    }
    if (m < markets) ++declined;
  }
  return declined;
}

TEST(MultiplicativeMarketsInDoubles, GivesTheRealValueRoundedOverManyMarkets) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> exponent(0.0, 1.0);
  for (const auto& [n, winners] : {std::pair{2U, 1}, {3U, 1}, {3U, 2}, {4U, 1}, {7U, 3}}) {
    const std::size_t markets = 20000;
    std::vector<double> odds(markets * n);
    for (std::size_t i = 0; i < odds.size(); ++i) {
      odds[i] = i % 997 == 0 ? 0x1p50 : 1.0 + std::pow(1000.0, exponent(random)) / 100.0;
    }
    // A market out of range (odds not above 1, NaN, too long) is declined, and the next
    // answered.
    for (const double bad : {1.0, 0.5, double{NAN}, double{INFINITY}, 0x1p51})
      odds[(random() % markets) * n] = bad;
    const std::size_t declined = CheckMarkets(odds, n, winners);
    EXPECT_GE(declined, 5U) << n;
    EXPECT_LT(declined, markets / 2) << n;
  }
  std::vector<double> out(6);
  EXPECT_EQ(
      MultiplicativeMarketsInDoubles(std::vector<double>{2.1, 3.2, 3.4, 2.0, 3.0, 4.0}, 3, 3, out),
      0U);
  EXPECT_EQ(
      MultiplicativeMarketsInDoubles(std::vector<double>{2.1, 3.2}, 2, 1, std::span(out).first(1)),
      0U);
}

// Two odds x, y whose probability y / (x + y) lies as close as 53-bit integers allow (some
// 2^-100) to the midpoint above d: the last convergents of the continued fraction of
// (1 - m) / m, scaled so that the larger lies in [2^6, 2^7).
__extension__ typedef unsigned __int128 Wide;

std::vector<std::pair<double, double>> NearMidpoint(double d) {
  int e;
  std::frexp(d, &e);  // d = f 2^e, f in [0.5, 1)
  const Wide significand = static_cast<Wide>(std::ldexp(d, 53 - e));
  const Wide mid = 2 * significand + 1;  // m = mid / 2^(54 - e)
  Wide num = (Wide{1} << (54 - e)) - mid, den = mid;
  Wide h0 = 0, h1 = 1, k0 = 1, k1 = 0;
  std::vector<std::pair<double, double>> pairs;
  const Wide limit = Wide{1} << 53;
  while (den != 0) {
    const Wide a = num / den;
    const Wide rest = num - a * den;
    num = den;
    den = rest;
    const Wide h = a * h1 + h0, k = a * k1 + k0;
    if (h >= limit || k >= limit) break;
    h0 = h1, h1 = h, k0 = k1, k1 = k;
    const double x = static_cast<double>(h), y = static_cast<double>(k);
    const int shift = 7 - std::ilogb(std::max(x, y)) - 1;
    pairs.emplace_back(std::ldexp(x, shift), std::ldexp(y, shift));
  }
  // Both sides of the midpoint, from the last two convergents.
  if (pairs.size() > 2) pairs.erase(pairs.begin(), pairs.end() - 2);
  return pairs;
}

TEST(MultiplicativeMarketsInDoubles, DeclinesOrGetsRightMarketsNearMidpoints) {
  std::mt19937_64 random(8);
  std::uniform_real_distribution<double> probability(0.03, 0.97);
  std::vector<double> targets{0.5, 0.5 - 0x1p-54, 0.25, 0.25 - 0x1p-55, 0.125};
  for (int i = 0; i < 400; ++i) targets.push_back(probability(random));
  std::vector<double> two, three, three_of_two;
  for (const double d : targets) {
    for (const auto& [x, y] : NearMidpoint(d)) {
      if (!(std::min(x, y) > 1.0)) continue;
      two.insert(two.end(), {x, y});
      // y / (y + 2 (x / 2)) again, for the first outcome, in each place.
      const std::size_t at = three.size() / 3 % 3;
      std::vector<double> market{x / 2, y, y};
      std::rotate(market.begin(), market.begin() + at, market.end());
      three.insert(three.end(), market.begin(), market.end());
    }
    // Two winners: twice the probability next to the midpoint above d / 2.
    for (const auto& [x, y] : NearMidpoint(d / 2)) {
      if (std::min(x, y) > 2.0) three_of_two.insert(three_of_two.end(), {x / 2, y, y});
    }
  }
  ASSERT_GT(two.size(), 600U);
  // With the x87 format as the wide type its own error reaches far beyond these midpoints'
  // distance, so nearly all are declined; with binary128 the bound is tighter, and the npm
  // package's tests check those against its wide values.
  EXPECT_GT(CheckMarkets(two, 2, 1) * 10, two.size() / 2 * 9);
  EXPECT_GT(CheckMarkets(three, 3, 1) * 10, three.size() / 3 * 9);
  EXPECT_GT(CheckMarkets(three_of_two, 3, 2) * 10, three_of_two.size() / 3 * 9);
}

}  // namespace
}  // namespace payout::library

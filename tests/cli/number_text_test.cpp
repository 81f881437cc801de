// The market commands' quick number texts against the C library they stand in for: the same
// value as strtold for every decimal text, the same bytes as snprintf("%.*Lf").
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "market/odds_format.h"

namespace payout::market {
namespace {

// What FormatDecimals has always written: printf's digits, without the sign of a zero.
std::string PrintfFixed(Real value, int decimals) {
  char text[6000];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, value);
  std::string out = text;
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

TEST(NumberTexts, FormatDecimalsIsPrintf) {
  std::mt19937_64 random(12);
  auto check = [](Real value, int decimals) {
    ASSERT_EQ(FormatDecimals(value, decimals), PrintfFixed(value, decimals))
        << std::hexfloat << static_cast<double>(value) << " to " << decimals;
  };
  for (int i = 0; i < 400000; ++i) {
    // Every bit pattern of the significand over the exponents the quick path takes and past.
    const Real value = std::ldexp(static_cast<Real>(random() | (std::uint64_t{1} << 63)),
                                  static_cast<int>(random() % 150) - 64 - 75) *
                       (random() % 2 ? 1 : -1);
    check(value, static_cast<int>(random() % 19));
    // Ties: few significand bits put exact halves at the last decimal.
    const Real tie =
        std::ldexp(static_cast<Real>(random() % 4096), -static_cast<int>(random() % 12));
    check(tie, static_cast<int>(random() % 5));
  }
  for (const Real value : {0.0L, -0.0L, 0.5L, 1.5L, 2.5L, -0.0004L, 0.0005L, 9.9995L, 1e-300L,
                           1e300L, 18446744073709551615.0L, 1e19L, 1e18L,
                           std::nextafter(1.0L, 2.0L), HUGE_VALL, -HUGE_VALL, std::nanl("")}) {
    for (int decimals = 0; decimals <= 18; ++decimals) check(value, decimals);
  }
}

// The quick integer path against printf where it is easiest to get wrong: a carry into a new
// digit, exact halves (ties to even), the ends of its range (2^-57 and 2^63, a result just
// below and above 2^64), zero, negative values and values it leaves to printf. AppendDecimals
// must give the same text after what the string held.
TEST(NumberTexts, QuickDecimalsAtTheEdges) {
  const struct {
    Real value;
    int decimals;
  } cases[] = {
      {9.5L, 0},
      {999.5L, 0},
      {0.5L, 0},
      {1.5L, 0},
      {2.5L, 0},
      {-2.5L, 0},
      {-0.5L, 0},
      {0.125L, 2},
      {0.375L, 2},
      {9.875L, 2},
      {99.9951171875L, 2},
      {-0.0004L, 3},
      {0.0005L, 3},
      {-0.0005L, 3},
      {0.0L, 3},
      {-0.0L, 0},
      {1.0L, 18},
      {std::nextafter(1.0L, 0.0L), 18},
      {std::nextafter(1.0L, 2.0L), 18},
      {std::ldexp(1.0L, -57), 18},
      {std::ldexp(1.0L, -58), 18},
      {std::ldexp(1.0L, 63) - 1.0L, 0},
      {std::ldexp(1.0L, 63), 0},
      {-std::ldexp(1.0L, 63), 0},
      {18446744073709551615.0L, 0},
      {1844674407370955161.5L, 1},
      {1e18L, 1},
      {1e18L, 2},
      {123456789.123456789L, 10},
      {1e300L, 3},
      {-1e-300L, 3},
      {std::ldexp(1.0L, -16445), 3},
      {HUGE_VALL, 3},
      {-HUGE_VALL, 0},
      {std::nanl(""), 2},
  };
  for (const auto& c : cases) {
    const std::string want = PrintfFixed(c.value, c.decimals);
    EXPECT_EQ(FormatDecimals(c.value, c.decimals), want)
        << std::hexfloat << static_cast<double>(c.value) << " to " << c.decimals;
    std::string appended = "x;";
    AppendDecimals(appended, c.value, c.decimals);
    EXPECT_EQ(appended, "x;" + want) << static_cast<double>(c.value);
  }
}

// FormatOddsInto writes what FormatOdds writes, for every format, into strings that held an
// earlier answer.
TEST(NumberTexts, FormatOddsIntoIsFormatOdds) {
  const Real odds[] = {1.0L,          std::nextafter(1.0L, 2.0L),
                       1.0000001L,    1.5L,
                       2.0L,          2.035L,
                       3.0005L,       999.9995L,
                       1e15L - 1.0L,  1e15L,
                       1e20L,         HUGE_VALL,
                       std::nanl(""), -3.0L};
  std::string text = "stale", problem = "stale";
  for (const OddsFormat format :
       {OddsFormat::kDecimal, OddsFormat::kFractional, OddsFormat::kAmerican, OddsFormat::kHongKong,
        OddsFormat::kMalay, OddsFormat::kIndonesian}) {
    for (const Real o : odds) {
      for (const int decimals : {0, 3, 6}) {
        const WrittenOdds want = FormatOdds(o, format, decimals, ',');
        EXPECT_EQ(FormatOddsInto(o, format, decimals, ',', text, problem), want.Ok());
        EXPECT_EQ(text, want.text) << static_cast<double>(o);
        EXPECT_EQ(problem, want.problem) << static_cast<double>(o);
      }
    }
  }
}

TEST(NumberTexts, ReadPlainNumberIsStrtold) {
  std::mt19937_64 random(34);
  for (int i = 0; i < 400000; ++i) {
    std::string text;
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    const int digits = 1 + static_cast<int>(random() % 30);
    const int point = static_cast<int>(random() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      // Runs of zeros and nines find the carries and the 19-digit edge.
      const auto kind = random() % 4;
      text += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + random() % 10);
    }
    Real got = 0.0L;
    ASSERT_TRUE(ReadPlainNumber(text, '.', got)) << text;
    const Real want = std::strtold(text.c_str(), nullptr);
    ASSERT_TRUE(got == want && std::signbit(got) == std::signbit(want)) << text;
  }
  Real value = 0.0L;
  ASSERT_TRUE(ReadPlainNumber("2,10", ',', value));
  EXPECT_EQ(value, std::strtold("2.10", nullptr));
  for (const char* bad : {"", "+", ".", "1.2.3", "1e5", " 1", "0x1", "1,5"}) {
    EXPECT_FALSE(ReadPlainNumber(bad, '.', value)) << bad;
  }
}

}  // namespace
}  // namespace payout::market

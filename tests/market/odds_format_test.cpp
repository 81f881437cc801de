// Odds formats: reading each, writing each, and the errors for malformed or out-of-range texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "market/market.h"
#include "market/odds_format.h"

namespace payout::market {
namespace {

using F = OddsFormat;

struct ReadCase {
  F format;
  const char* text;
  Real odds;
};

TEST(ReadOdds, EveryFormat) {
  const ReadCase cases[] = {
      {F::kDecimal, "2.25", 2.25L},
      {F::kDecimal, "1.01", 1.01L},
      {F::kDecimal, "500", 500.0L},
      {F::kDecimal, "3.", 3.0L},
      {F::kFractional, "5/4", 2.25L},
      {F::kFractional, "1/1", 2.0L},
      {F::kFractional, "100/30", 1.0L + 100.0L / 30.0L},
      {F::kFractional, "2.5/1", 3.5L},
      {F::kAmerican, "+125", 2.25L},
      {F::kAmerican, "125", 2.25L},
      {F::kAmerican, "-150", 1.0L + 100.0L / 150.0L},
      {F::kAmerican, "+100", 2.0L},
      {F::kAmerican, "-100", 2.0L},
      {F::kHongKong, "1.25", 2.25L},
      {F::kHongKong, "0.5", 1.5L},
      {F::kMalay, "0.80", 1.80L},
      {F::kMalay, "-0.80", 2.25L},
      {F::kMalay, "1", 2.0L},
      {F::kMalay, "-1", 2.0L},
      {F::kIndonesian, "1.25", 2.25L},
      {F::kIndonesian, "-1.25", 1.8L},
      {F::kIndonesian, "-1", 2.0L},
  };
  for (const ReadCase& c : cases) {
    EXPECT_NEAR(ReadOdds(c.text, c.format), c.odds, 1e-18L)
        << OddsFormatName(c.format) << " " << c.text;
  }
  EXPECT_EQ(ReadOdds("2,25", F::kDecimal, ','), 2.25L);
}

TEST(ReadOdds, RefusesMalformedAndOutOfRangeTexts) {
  struct Case {
    F format;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {F::kDecimal, "abc", "decimal odds 'abc' are not a number"},
      {F::kDecimal, "", "decimal odds '' are not a number"},
      {F::kDecimal, "2.1.0", "decimal odds '2.1.0' are not a number"},
      {F::kDecimal, " 2.10", "decimal odds ' 2.10' are not a number"},
      {F::kDecimal, "2e", "decimal odds '2e' are not a number"},
      {F::kDecimal, "2E+", "decimal odds '2E+' are not a number"},
      {F::kDecimal, "E5", "decimal odds 'E5' are not a number"},
      {F::kDecimal, "2E3.5", "decimal odds '2E3.5' are not a number"},
      {F::kDecimal, "2E 3", "decimal odds '2E 3' are not a number"},
      {F::kDecimal, "1E5000", "decimal odds '1E5000' are not a number"},
      {F::kDecimal, "1E0", "decimal odds '1E0' are not above 1"},
      {F::kDecimal, "5E-1", "decimal odds '5E-1' are not above 1"},
      {F::kDecimal, "-1E100", "decimal odds '-1E100' are not above 1"},
      {F::kHongKong, "1E2", "hongkong odds '1E2' are not a number"},
      {F::kAmerican, "1E3", "american odds '1E3' are not a number"},
      {F::kDecimal, "inf", "decimal odds 'inf' are not a number"},
      {F::kDecimal, "1.00", "decimal odds '1.00' are not above 1"},
      {F::kDecimal, "-3", "decimal odds '-3' are not above 1"},
      {F::kDecimal, "2,10", "decimal odds '2,10' are not a number"},
      {F::kFractional, "5:4", "fractional odds '5:4' are not of the form a/b"},
      {F::kFractional, "-5/4", "fractional odds '-5/4' are not of the form a/b"},
      {F::kFractional, "5/0", "fractional odds '5/0' need a/b with a and b above 0"},
      {F::kFractional, "0/4", "fractional odds '0/4' need a/b with a and b above 0"},
      {F::kAmerican, "+99", "american odds '+99' are between -100 and +100"},
      {F::kAmerican, "-50", "american odds '-50' are between -100 and +100"},
      {F::kHongKong, "0", "hongkong odds '0' are not above 0"},
      {F::kMalay, "1.5", "malay odds '1.5' are not in [-1, 0) or (0, 1]"},
      {F::kMalay, "0", "malay odds '0' are not in [-1, 0) or (0, 1]"},
      {F::kIndonesian, "0.5", "indonesian odds '0.5' are between -1 and +1"},
  };
  for (const Case& c : cases) {
    try {
      ReadOdds(c.text, c.format);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const InputError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

struct WriteCase {
  Real odds;
  F format;
  const char* text;
};

TEST(WriteOdds, EveryFormat) {
  const WriteCase cases[] = {
      {2.25L, F::kDecimal, "2.250"},       {2.25L, F::kFractional, "5/4"},
      {2.035L, F::kFractional, "207/200"}, {1.5L, F::kFractional, "1/2"},
      {2.0L, F::kFractional, "1/1"},       {3.2L, F::kFractional, "11/5"},
      {2.25L, F::kAmerican, "+125"},       {1.0L + 100.0L / 150.0L, F::kAmerican, "-150"},
      {1.909L, F::kAmerican, "-110.01"},   {2.0L, F::kAmerican, "+100"},
      {2.25L, F::kHongKong, "1.250"},      {1.8L, F::kMalay, "0.800"},
      {2.25L, F::kMalay, "-0.800"},        {2.25L, F::kIndonesian, "1.250"},
      {1.8L, F::kIndonesian, "-1.250"},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(WriteOdds(c.odds, c.format, 3), c.text) << OddsFormatName(c.format);
  }
}

// Beyond a format's range the writer says so; it never prints a wrapped integer.
TEST(WriteOdds, RefusesOddsOutsideTheFormat) {
  struct Case {
    Real odds;
    F format;
    const char* message;
  };
  const Case cases[] = {
      {1e19L, F::kFractional,
       "odds 10000000000000000000 cannot be written as fractional: above 10^15/1"},
      // Every digit of the value held: the x87 format's nearest to 1.0001 shows its error at
      // 21 digits, binary128's not at 36.
      {1.0001L, F::kFractional,
       std::numeric_limits<Real>::digits == 64
           ? "odds 1.00010000000000000005 cannot be written as fractional: nearer 0/1 than any "
             "fraction up to /1000"
           : "odds 1.0001 cannot be written as fractional: nearer 0/1 than any fraction up to "
             "/1000"},
      {1.0L, F::kAmerican, "odds 1 cannot be written as american: not above 1"},
      {std::numeric_limits<Real>::infinity(), F::kHongKong,
       "odds inf cannot be written as hongkong: not above 1"},
      {std::numeric_limits<Real>::quiet_NaN(), F::kMalay,
       "odds nan cannot be written as malay: not above 1"},
      {0.5L, F::kIndonesian, "odds 0.5 cannot be written as indonesian: not above 1"},
  };
  for (const Case& c : cases) {
    try {
      const std::string text = WriteOdds(c.odds, c.format, 3);
      ADD_FAILURE() << "wrote " << text;
    } catch (const InputError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
  // The edges that still have a form.
  EXPECT_EQ(WriteOdds(1e15L + 1.0L, F::kFractional, 3), "1000000000000000/1");
  EXPECT_EQ(WriteOdds(1.001L, F::kFractional, 3), "1/1000");
  EXPECT_EQ(WriteOdds(1.0L + 1.0L / 1024.0L, F::kAmerican, 3), "-102400");
}

// A format that has no form for the odds says why instead of throwing, so that a table can
// show the one cell as missing and keep the rest (issue 17).
TEST(FormatOdds, ReportsWhatAFormatCannotHold) {
  const WrittenOdds above = FormatOdds(103066673686409915.594L, F::kFractional, 3);
  EXPECT_EQ(above.text, "");
  EXPECT_EQ(above.problem.substr(0, 10), "odds 10306");
  EXPECT_NE(above.problem.find(" cannot be written as fractional: above 10^15/1"),
            std::string::npos)
      << above.problem;
  EXPECT_FALSE(FormatOdds(1.0001L, F::kFractional, 3).Ok());
  EXPECT_FALSE(FormatOdds(1.0L, F::kDecimal, 3).Ok());
  const WrittenOdds fine = FormatOdds(2.25L, F::kFractional, 3);
  EXPECT_TRUE(fine.Ok());
  EXPECT_EQ(fine.text, "5/4");
}

TEST(FormatGeneral, FifteenDigitsAndAnUnsignedExponent) {
  const struct {
    Real value;
    char separator;
    const char* text;
  } cases[] = {
      {1e100L, '.', "1E100"},
      {1e15L, '.', "1E15"},
      {-1.5e-20L, ',', "-1,5E-20"},
      {103066673686409915.594L, '.', "1.0306667368641E17"},
      {123456789012345678.0L, '.', "1.23456789012346E17"},
      {std::ldexp(1.0L, -60), '.', "8.67361737988404E-19"},
      {9.999999999999999e20L, '.', "1E21"},  // the carry out of the 15th digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneral(c.value, c.separator), c.text) << static_cast<double>(c.value);
  }
}

// Long and short odds in every format: a figure never shows as a bare 0 that hides its sign
// and size, nor as a row of digits wider than any column (issue 17).
TEST(WriteOdds, LongAndShortOddsKeepSignAndSize) {
  struct Case {
    Real odds;
    F format;
    int decimals;
    const char* text;  // nullptr: the format has no form for the odds
  };
  const Real short_odds = 1.0L + std::ldexp(1.0L, -60);  // win 2^-60, exact in every Real
  const Case cases[] = {
      // Long odds: Malay's negative price is tiny.
      {2317.5L, F::kMalay, 3, "-0.0004"},
      {2317.5L, F::kMalay, 0, "-0.0004"},
      {2317.5L, F::kHongKong, 3, "2316.500"},
      {2317.5L, F::kIndonesian, 3, "2316.500"},
      {2317.5L, F::kDecimal, 3, "2317.500"},
      {2317.5L, F::kAmerican, 3, "+231650"},
      {2317.5L, F::kFractional, 3, "4633/2"},
      {50001.0L, F::kMalay, 3, "-0.00002"},
      {10001.0L, F::kMalay, 6, "-0.000100"},  // shows at the decimals asked: left alone
      {1.4L, F::kMalay, 0, "0.4"},
      {1.4L, F::kHongKong, 0, "0.4"},
      {1.6L, F::kIndonesian, 0, "-2"},
      // Short odds: Hong Kong's and Malay's price is tiny, Indonesian's and American's large.
      {1.0004L, F::kMalay, 3, "0.0004"},
      {1.0004L, F::kHongKong, 3, "0.0004"},
      {1.0004L, F::kIndonesian, 3, "-2500.000"},
      {1.0004L, F::kDecimal, 3, "1.000"},
      {1.0004L, F::kAmerican, 3, "-250000"},
      {1.0004L, F::kFractional, 3, nullptr},
      {1.00000009L, F::kHongKong, 3, "0.00000009"},
      {1.000096L, F::kHongKong, 3, "0.00010"},  // rounded at the first significant digit
      // Beyond 10^-15 and from 10^15 on: the general form.
      {short_odds, F::kMalay, 3, "8.67361737988404E-19"},
      {short_odds, F::kHongKong, 3, "8.67361737988404E-19"},
      {short_odds, F::kIndonesian, 3, "-1.15292150460685E18"},
      {short_odds, F::kAmerican, 3, "-1.15292150460685E20"},
      {short_odds, F::kDecimal, 3, "1.000"},
      {short_odds, F::kFractional, 3, nullptr},
      {1e100L, F::kDecimal, 3, "1E100"},
      {1e100L, F::kHongKong, 3, "1E100"},
      {1e100L, F::kIndonesian, 3, "1E100"},
      {1e100L, F::kMalay, 3, "-1E-100"},
      {1e100L, F::kAmerican, 3, "+1E102"},
      {1e100L, F::kFractional, 3, nullptr},
      {1e15L, F::kDecimal, 3, "1E15"},
      {999999999999999.5L, F::kDecimal, 3, "999999999999999.500"},
      {1e15L + 2.0L, F::kHongKong, 3, "1E15"},
      {1e15L, F::kHongKong, 3, "999999999999999.000"},
      {1e13L + 1.0L, F::kAmerican, 3, "+1E15"},
  };
  for (const Case& c : cases) {
    const auto where = std::string(OddsFormatName(c.format)) + " of " +
                       ::testing::PrintToString(static_cast<double>(c.odds)) + " at " +
                       std::to_string(c.decimals);
    try {
      const std::string text = WriteOdds(c.odds, c.format, c.decimals);
      EXPECT_TRUE(c.text != nullptr && text == c.text)
          << where << ": " << text << " instead of " << (c.text ? c.text : "no form");
    } catch (const InputError& error) {
      EXPECT_EQ(c.text, nullptr) << where << ": " << error.Message();
    }
  }
  EXPECT_EQ(WriteOdds(2317.5L, F::kMalay, 3, ','), "-0,0004");
  EXPECT_EQ(WriteOdds(1.5e20L, F::kDecimal, 3, ','), "1,5E20");
}

// Every digit of any finite value, however long.
TEST(FormatDecimals, WritesLongNumbersWhole) {
  EXPECT_EQ(FormatDecimals(std::ldexp(1.0L, 400), 3, ','),
            "258224987808690858965591917200301187432970579282922351283065935654064762201684119462"
            "9645353280137831435903171972747493376,000");
  const Real largest = std::numeric_limits<Real>::max();
  EXPECT_EQ(FormatDecimals(largest, 0).size(), 4933U);
  EXPECT_EQ(FormatDecimals(-largest, 2).size(), 4937U);
}

// Decimal odds in the general form, as the tables write them from 10^15 on: the value is the
// nearest Real, as strtold reads it, and a written cell reads back to the same cell.
TEST(ReadOdds, DecimalOddsTakeAnExponent) {
  for (const char* text : {"1E100", "4.33680868994202E81", "2e3", "2E+3", "1.5E-0", "25E-1",
                           "1E4932", "1.0306667368641E17", "0.000000000001E13"}) {
    EXPECT_EQ(ReadOdds(text, F::kDecimal), std::strtold(text, nullptr)) << text;
  }
  EXPECT_EQ(ReadOdds("4,33680868994202E81", F::kDecimal, ','), 4.33680868994202E81L);
  std::mt19937_64 random(23);
  for (int i = 0; i < 20000; ++i) {
    const Real odds = std::ldexp(1.0L + std::ldexp(static_cast<Real>(random()), -64),
                                 50 + static_cast<int>(random() % 16300));
    const std::string cell = WriteOdds(odds, F::kDecimal, 3);
    ASSERT_EQ(WriteOdds(ReadOdds(cell, F::kDecimal), F::kDecimal, 3), cell);
  }
}

// Every format reads back what it writes, to the precision it writes.
TEST(WriteOdds, ReadsBackWhatItWrites) {
  for (const Real odds : {1.05L, 1.5L, 1.8L, 2.0L, 2.25L, 3.4L, 11.0L, 501.0L}) {
    for (const F format :
         {F::kDecimal, F::kFractional, F::kAmerican, F::kHongKong, F::kMalay, F::kIndonesian}) {
      const std::string text = WriteOdds(odds, format, 6);
      EXPECT_NEAR(ReadOdds(text, format) / odds, 1.0L, 1e-5L)
          << OddsFormatName(format) << " " << text;
    }
  }
}

}  // namespace
}  // namespace payout::market

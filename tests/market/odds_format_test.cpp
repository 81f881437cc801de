// Odds formats: reading each, writing each, and the errors for malformed or out-of-range texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
      {F::kDecimal, "2e3", "decimal odds '2e3' are not a number"},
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

// Every digit of any finite value, however long.
TEST(FormatDecimals, WritesLongNumbersWhole) {
  EXPECT_EQ(FormatDecimals(std::ldexp(1.0L, 400), 3, ','),
            "258224987808690858965591917200301187432970579282922351283065935654064762201684119462"
            "9645353280137831435903171972747493376,000");
  const Real largest = std::numeric_limits<Real>::max();
  EXPECT_EQ(FormatDecimals(largest, 0).size(), 4933U);
  EXPECT_EQ(FormatDecimals(-largest, 2).size(), 4937U);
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

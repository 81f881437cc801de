#include "calc/payout.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "calc/errors.h"
#include "calc/payout_steps.h"
#include "test_support.h"

namespace payout {
namespace {

using testing::Digits;
using testing::ErrorFlagsClear;

// The single-precision values the commands narrow the typed odds to.
constexpr Odds k210 = 2.099999904632568359375f;
constexpr Odds k320 = 3.2000000476837158203125f;
constexpr Odds k340 = 3.400000095367431640625f;

struct RateCase {
  const char* name;
  Odds win, draw, loss;
  Odds rate;  // exact
};

class PayoutRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(PayoutRateTest, IsTheNarrowedRoundedFormula) {
  const RateCase& c = GetParam();
  EXPECT_EQ(PayoutRate(c.win, c.draw, c.loss), c.rate) << Digits(PayoutRate(c.win, c.draw, c.loss));
}

// The last two rows are the ones where narrowing before display changes the fourth decimal.
INSTANTIATE_TEST_SUITE_P(
    Markets, PayoutRateTest,
    ::testing::Values(
        RateCase{"odds_2_10_3_20_3_40", k210, k320, k340, 0.923524677753448486328125f},
        RateCase{"odds_1_60_3_15_3_80", 1.60f, 3.15f, 3.80f, 0.82945001125335693359375f},
        RateCase{"odds_1_85_3_45_3_80", 1.85f, 3.45f, 3.80f, 0.914449989795684814453125f},
        RateCase{"odds_1_80_3_50_3_40", 1.80f, 3.50f, 3.40f, 0.880756556987762451171875f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PayoutRate, ZeroOddsRaisesZeroDivideAndLeavesNoFlag) {
  for (const auto& [win, draw, loss] :
       {std::tuple{0.0f, 3.2f, 3.4f}, std::tuple{2.1f, 0.0f, 3.4f}, std::tuple{2.1f, 3.2f, 0.0f}}) {
    try {
      PayoutRate(win, draw, loss);
      FAIL() << "no error for " << win << " " << draw << " " << loss;
    } catch (const EZeroDivide& error) {
      EXPECT_EQ(error.Message(), "Floating point division by zero");
    }
    EXPECT_TRUE(ErrorFlagsClear());
    EXPECT_EQ(x87::ControlWord(), kWorkingControlWord);
    EXPECT_EQ(PayoutRate(k210, k320, k340), 0.923524677753448486328125f);
  }
}

TEST(PayoutRate, TinyRateIsSilent) {
  // 1/x sums to about 3e38: the rate is subnormal in single precision, no error.
  const Odds tiny = PayoutRate(FLT_MIN, FLT_MIN, FLT_MIN);
  EXPECT_GT(tiny, 0.0f);
  EXPECT_LT(tiny, FLT_MIN);
  EXPECT_TRUE(ErrorFlagsClear());
}

TEST(ConvertOdds, ProductFirstAndNotNarrowed) {
  // The leading digits of the exact results (25 printed, compared as far as known).
  EXPECT_EQ(Digits(ConvertOdds(1.35f, 0.895f, 0.9f)).substr(0, 21), "1.3425000306632786748");
  EXPECT_EQ(Digits(ConvertOdds(k210, 0.895f, 0.9235f)).substr(0, 21), "2.0351920646242161452");
  // From the rounded rate 0.8808, as the convert command works.
  EXPECT_EQ(Digits(ConvertOdds(3.50f, 0.895f, 0.8808f)).substr(0, 18), "3.5564258651673653");
}

TEST(ConvertOdds, ZeroRateRaisesByProduct) {
  EXPECT_THROW(ConvertOdds(2.1f, 0.895f, 0.0f), EZeroDivide);
  EXPECT_TRUE(ErrorFlagsClear());
  for (const auto& [odds, target] : {std::pair{0.0f, 0.895f}, std::pair{2.1f, 0.0f}}) {
    try {
      ConvertOdds(odds, target, 0.0f);
      FAIL() << "no error";
    } catch (const EInvalidOp& error) {
      EXPECT_EQ(error.Message(), "Invalid floating point operation");
    }
    EXPECT_TRUE(ErrorFlagsClear());
  }
  EXPECT_EQ(ConvertOdds(0.0f, 0.895f, 0.9f), 0.0L);
}

TEST(NarrowToOdds, RoundsToNearestSingle) {
  EXPECT_EQ(NarrowToOdds(3.4028235e38L), FLT_MAX);
  // Just below 2^128 - 2^103 still rounds down to the largest single.
  EXPECT_EQ(NarrowToOdds(0x1.fffffefffffffffep127L), FLT_MAX);
  EXPECT_EQ(NarrowToOdds(1e-50L), 0.0f);
  EXPECT_TRUE(std::signbit(NarrowToOdds(-1e-50L)));
  EXPECT_EQ(NarrowToOdds(1e-40L), 71362 * 0x1p-149f);  // about 9.99994610e-41
  EXPECT_EQ(NarrowToOdds(0.895L), 0.894999980926513671875f);
  EXPECT_TRUE(ErrorFlagsClear());
}

TEST(NarrowToOdds, TooLargeRaisesOverflow) {
  for (const Working x : {1e39L, 0x1.ffffffp127L, -1e39L}) {
    try {
      NarrowToOdds(x);
      FAIL() << "no error for " << Digits(x);
    } catch (const EOverflow& error) {
      EXPECT_EQ(error.Message(), "Floating point overflow");
    }
    EXPECT_TRUE(ErrorFlagsClear());
  }
  EXPECT_EQ(NarrowToOdds(2.0L), 2.0f);
}

// The formulas check the flags once and re-run step by step only on a fault; both paths must
// give the same bits, or the same error kind, and leave the unit alike.
enum class Outcome { kValue, kZeroDivide, kInvalidOp, kOverflow };

template <class Formula>
std::pair<Outcome, Working> Run(Formula formula) {
  try {
    return {Outcome::kValue, formula()};
  } catch (const EZeroDivide&) {
    return {Outcome::kZeroDivide, 0};
  } catch (const EInvalidOp&) {
    return {Outcome::kInvalidOp, 0};
  } catch (const EOverflow&) {
    return {Outcome::kOverflow, 0};
  }
}

template <class Fast, class Stepwise>
void ExpectSamePaths(Fast fast, Stepwise stepwise, const std::string& what) {
  const auto [fast_outcome, fast_value] = Run(fast);
  const bool fast_clean = ErrorFlagsClear();
  const auto [step_outcome, step_value] = Run(stepwise);
  EXPECT_EQ(fast_outcome, step_outcome) << what;
  EXPECT_TRUE(testing::SameBits(fast_value, step_value) ||
              (std::isnan(fast_value) && std::isnan(step_value)))
      << what << ": " << testing::Hex(fast_value) << " vs " << testing::Hex(step_value);
  EXPECT_TRUE(fast_clean) << what;
  EXPECT_EQ(x87::ControlWord(), kWorkingControlWord) << what;
}

Odds SignallingNaN() { return std::numeric_limits<Odds>::signaling_NaN(); }

TEST(OneFaultCheck, SameAsStepByStepOverFaultsAndOracleCases) {
  const Odds inf = std::numeric_limits<Odds>::infinity();
  const Odds nan = std::numeric_limits<Odds>::quiet_NaN();
  const Odds special[] = {0.0f,   -0.0f,   1.0f,   k210,    k320,     k340,  0.9235f,
                          0.895f, FLT_MIN, 1e-45f, FLT_MAX, -FLT_MAX, inf,   -inf,
                          nan,    -2.5f,   1.35f,  0.9f,    1.60f,    3.15f, SignallingNaN()};
  for (const Odds a : special) {
    for (const Odds b : special) {
      for (const Odds c : special) {
        const std::string what =
            testing::Digits(a) + " " + testing::Digits(b) + " " + testing::Digits(c);
        ExpectSamePaths([&] { return Working{PayoutRate(a, b, c)}; },
                        [&] { return Working{steps::PayoutRate(a, b, c)}; }, "rate " + what);
        ExpectSamePaths([&] { return ConvertOdds(a, b, c); },
                        [&] { return steps::ConvertOdds(a, b, c); }, "convert " + what);
      }
    }
  }
  for (const Working x :
       {1e39L, -1e39L, 0x1.fffffefffffffffep127L, 0x1.ffffffp127L, 3.4028235e38L, 1e-50L, -1e-50L,
        1e-40L, 0.895L, 1e4000L, -1e-4000L, std::numeric_limits<Working>::infinity(),
        std::numeric_limits<Working>::quiet_NaN(), std::numeric_limits<Working>::signaling_NaN()}) {
    ExpectSamePaths([&] { return Working{NarrowToOdds(x)}; },
                    [&] { return Working{steps::NarrowToOdds(x)}; }, "narrow " + testing::Hex(x));
  }
}

TEST(OneFaultCheck, SameAsStepByStepOverRandomOdds) {
  std::mt19937 random(12);
  const auto odds = [&] {
    const std::uint32_t bits = random();
    Odds x;
    std::memcpy(&x, &bits, sizeof x);
    return random() % 4 == 0 ? 0.0f : x;  // every encoding, and zero often
  };
  for (int n = 0; n < 100000; ++n) {
    const Odds a = odds(), b = odds(), c = odds();
    const std::string what = testing::Hex(a) + " " + testing::Hex(b) + " " + testing::Hex(c);
    ExpectSamePaths([&] { return Working{PayoutRate(a, b, c)}; },
                    [&] { return Working{steps::PayoutRate(a, b, c)}; }, "rate " + what);
    ExpectSamePaths([&] { return ConvertOdds(a, b, c); },
                    [&] { return steps::ConvertOdds(a, b, c); }, "convert " + what);
    Working wide;
    const std::uint64_t sig = (static_cast<std::uint64_t>(random()) << 32) | random();
    const std::uint16_t se = static_cast<std::uint16_t>(random());
    std::memset(&wide, 0, sizeof wide);
    std::memcpy(&wide, &sig, 8);
    std::memcpy(reinterpret_cast<char*>(&wide) + 8, &se, 2);
    ExpectSamePaths([&] { return Working{NarrowToOdds(wide)}; },
                    [&] { return Working{steps::NarrowToOdds(wide)}; }, "narrow " + what);
  }
}

// A fault flag someone else left pending only costs the step-by-step run: same result, no error.
TEST(OneFaultCheck, StaleFaultFlagIsNoError) {
  volatile Working zero = 0.0L;
  volatile Working stale = 1.0L / zero;  // leaves the zero-divide flag pending, masked
  static_cast<void>(stale);
  EXPECT_EQ(PayoutRate(k210, k320, k340), 0.923524677753448486328125f);
  EXPECT_TRUE(ErrorFlagsClear());
  stale = 1.0L / zero;
  EXPECT_EQ(Digits(ConvertOdds(1.35f, 0.895f, 0.9f)).substr(0, 21), "1.3425000306632786748");
  EXPECT_TRUE(ErrorFlagsClear());
}

}  // namespace
}  // namespace payout

/*
 * Checks the payout core. PayoutRate is held to exact single-precision results, ConvertOdds to its
 * leading digits, and NarrowToOdds to its behaviour at the edges of the single range, each with
 * the error kind and message its faults raise. Every error path must also leave no fault flag
 * behind. Where the x87 unit is present, each formula is run again step by step on the unit, with
 * a fault check after every step. Both runs must agree to the bit or throw the same error kind,
 * over special values and random encodings.
 */
#include "calc/payout.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "errors/errors.h"
#include "test_support.h"

namespace payout {
namespace {

using testing::Digits;
using testing::ErrorFlagsClear;
using testing::W;

// The single-precision values the commands narrow the typed odds to.
constexpr Odds k210 = 2.099999904632568359375f;
constexpr Odds k320 = 3.2000000476837158203125f;
constexpr Odds k340 = 3.400000095367431640625f;

// One market: three odds already narrowed to singles, and the rate expected to the bit, written as
// the exact decimal of that single.
struct RateCase {
  const char* name;
  Odds win, draw, loss;
  Odds rate;  // exact
};

class PayoutRateTest : public ::testing::TestWithParam<RateCase> {};

// EXPECT_EQ compares the floats exactly; a failure prints the value widened to 25 digits, so a
// one-ulp miss shows.
TEST_P(PayoutRateTest, IsTheNarrowedRoundedFormula) {
  const RateCase& c = GetParam();
  EXPECT_EQ(PayoutRate(c.win, c.draw, c.loss), c.rate)
      << Digits(Widen(PayoutRate(c.win, c.draw, c.loss)));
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

// Invalid outranks zero-divide, which outranks overflow; underflow, inexact and denormal alone
// raise nothing.
TEST(RaiseOnErrorFlags, NamesTheFirstFault) {
  EXPECT_THROW(RaiseOnErrorFlags(kFlagInvalid | kFlagZeroDivide | kFlagOverflow), EInvalidOp);
  EXPECT_THROW(RaiseOnErrorFlags(kFlagZeroDivide | kFlagOverflow | kFlagInexact), EZeroDivide);
  EXPECT_THROW(RaiseOnErrorFlags(kFlagOverflow | kFlagInexact), EOverflow);
  EXPECT_NO_THROW(RaiseOnErrorFlags(kFlagUnderflow | kFlagInexact | kFlagDenormal));
}

#if PAYOUT_EXTENDED_X87
// Starts from a control word other than the working one, so the checks below show the raise
// reloads it and clears the status flags.
TEST(RaiseOnErrorFlags, ResetsTheUnit) {
  x87::LoadControlWord(0x037F);
  EXPECT_THROW(RaiseOnErrorFlags(kFlagZeroDivide | kFlagInexact), EZeroDivide);
  EXPECT_EQ(x87::ControlWord(), x87::kWorkingControlWord);
  EXPECT_EQ(x87::StatusWord() & kAllFlags, 0);
}
#endif

// Each odds is zero in turn; 1/0 is the fault whichever of the three it is.
TEST(PayoutRate, ZeroOddsRaisesZeroDivideAndLeavesNoFlag) {
  for (const auto& [win, draw, loss] :
       {std::tuple{0.0f, 3.2f, 3.4f}, std::tuple{2.1f, 0.0f, 3.4f}, std::tuple{2.1f, 3.2f, 0.0f}}) {
    try {
      PayoutRate(win, draw, loss);
      FAIL() << "no error for " << win << " " << draw << " " << loss;
    } catch (const EZeroDivide& error) {
      EXPECT_EQ(error.Message(), "Floating point division by zero");
    }
    // After each error the flags are clear and the very next call gives the exact 2.10/3.20/3.40
    // rate, so a failed call leaves nothing that changes the next one.
    EXPECT_TRUE(ErrorFlagsClear());
    EXPECT_EQ(PayoutRate(k210, k320, k340), 0.923524677753448486328125f);
  }
}

TEST(PayoutRate, TinyRateIsSilent) {
  // 1/x sums to about 3e38: the rate is subnormal in single precision, no error.
  const Odds tiny = PayoutRate(FLT_MIN, FLT_MIN, FLT_MIN);
  EXPECT_GT(tiny, 0.0f);
  // Below FLT_MIN but above zero: the subnormal rate survives narrowing, and the underflow it sets
  // is no error.
  EXPECT_LT(tiny, FLT_MIN);
  EXPECT_TRUE(ErrorFlagsClear());
}

// ConvertOdds multiplies odds by target first and divides by the rate after, at working width:
// 1.35 × 0.895 = 1.20825, then / 0.9 = 1.3425, differing in later digits only by the singles' own
// rounding.
TEST(ConvertOdds, ProductFirstAndNotNarrowed) {
  // The leading digits of the exact results (25 printed, compared as far as known).
  EXPECT_EQ(Digits(ConvertOdds(1.35f, 0.895f, 0.9f)).substr(0, 21), "1.3425000306632786748");
  EXPECT_EQ(Digits(ConvertOdds(k210, 0.895f, 0.9235f)).substr(0, 21), "2.0351920646242161452");
  // From the rounded rate 0.8808, as the convert command works.
  EXPECT_EQ(Digits(ConvertOdds(3.50f, 0.895f, 0.8808f)).substr(0, 18), "3.5564258651673653");
}

// A zero rate under a nonzero product (2.1 × 0.895 = 1.8795) is a division by zero; a zero product
// over it is 0/0, an invalid operation, whichever factor is the zero.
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
  // Zero odds over a nonzero rate give plus zero, bit for bit.
  EXPECT_TRUE(ConvertOdds(0.0f, 0.895f, 0.9f).SameBits(W(0)));
}

TEST(NarrowToOdds, RoundsToNearestSingle) {
  // FLT_MAX itself, and values that round to it, narrow without error.
  EXPECT_EQ(NarrowToOdds(W(3.4028235e38L)), FLT_MAX);
  // Just below 2^128 - 2^103 still rounds down to the largest single.
  EXPECT_EQ(NarrowToOdds(W(0x1.fffffefffffffffep127L)), FLT_MAX);
  // Too small even for a single subnormal, 1e-50 rounds to zero, and -1e-50 keeps its sign as -0.
  EXPECT_EQ(NarrowToOdds(W(1e-50L)), 0.0f);
  EXPECT_TRUE(std::signbit(NarrowToOdds(W(-1e-50L))));
  // 1e-40 is subnormal in single precision, so it rounds to the nearest multiple of 2^-149, which
  // is 71362 of them.
  EXPECT_EQ(NarrowToOdds(W(1e-40L)), 71362 * 0x1p-149f);  // about 9.99994610e-41
  EXPECT_EQ(NarrowToOdds(W(0.895L)), 0.894999980926513671875f);
  EXPECT_TRUE(ErrorFlagsClear());
}

// 0x1.ffffffp127 is 2^128 - 2^103, exactly halfway between FLT_MAX and 2^128. The tie goes to the
// even side, 2^128, which overflows; negative values overflow the same way.
TEST(NarrowToOdds, TooLargeRaisesOverflow) {
  for (const long double x : {1e39L, 0x1.ffffffp127L, -1e39L}) {
    try {
      NarrowToOdds(W(x));
      FAIL() << "no error for " << Digits(W(x));
    } catch (const EOverflow& error) {
      EXPECT_EQ(error.Message(), "Floating point overflow");
    }
    EXPECT_TRUE(ErrorFlagsClear());
  }
  // After the overflows, a plain value still narrows cleanly.
  EXPECT_EQ(NarrowToOdds(W(2)), 2.0f);
}

// The formulas of this build (the software model or the unit) against the same formulas
// written again on the unit itself, one checked step at a time: the same bits, or the same error
// kind, over faults and the oracle cases, and over random odds of every encoding.
#if PAYOUT_TEST_HAS_X87
enum class Outcome { kValue, kZeroDivide, kInvalidOp, kOverflow };

// Turns each error kind the formulas throw into an Outcome, so two runs compare by kind; the value
// is then a default Working on both sides.
template <class Formula>
std::pair<Outcome, Working> Run(Formula formula) {
  try {
    return {Outcome::kValue, formula()};
  } catch (const EZeroDivide&) {
    return {Outcome::kZeroDivide, Working{}};
  } catch (const EInvalidOp&) {
    return {Outcome::kInvalidOp, Working{}};
  } catch (const EOverflow&) {
    return {Outcome::kOverflow, Working{}};
  }
}

template <class Ours, class Unit>
void ExpectSameAsUnit(Ours ours, Unit unit, const std::string& what) {
  const auto [our_outcome, our_value] = Run(ours);
  // Flags are read between the two runs, so the check covers only our formula; whatever the unit
  // run leaves is not checked here.
  const bool clean = ErrorFlagsClear();
  const auto [unit_outcome, unit_value] = Run(unit);
  EXPECT_EQ(our_outcome, unit_outcome) << what;
  // Compared by bits, so a different zero sign or NaN payload counts as a mismatch.
  EXPECT_TRUE(testing::SameBits(our_value, unit_value))
      << what << ": " << testing::Hex(our_value) << " vs " << testing::Hex(unit_value);
  EXPECT_TRUE(clean) << what;
}

// f keeps collecting over all steps of one formula, so each call rechecks everything so far.
// Inexact alone passes, and the first fault stops the formula at that step.
Working UnitStep(Working result, const FpFlags& flags) {
  RaiseOnErrorFlags(flags);
  return result;
}

// Narrowing on the unit, with its faults raised like the arithmetic steps.
Odds UnitNarrow(Working x) {
  FpFlags f = 0;
  const Odds r = x87::ToSingle(x, f);
  RaiseOnErrorFlags(f);
  return r;
}

// Widening's flags are dropped; only the arithmetic steps and the narrowing raise.
Working UnitWiden(Odds x) {
  FpFlags f = 0;
  return x87::FromSingle(x, f);
}

// The order PayoutRate is held to is 1/win + 1/draw, then + 1/loss, then 1/sum, narrowed last. For
// 2.10, 3.20, 3.40: 0.47619 + 0.3125 = 0.78869; plus 0.29412 gives 1.08281; and 1/1.08281 =
// 0.92352.
Odds UnitPayoutRate(Odds win, Odds draw, Odds loss) {
  const Working one = Extended::One();
  FpFlags f = 0;
  const Working t = UnitStep(x87::Divide(one, UnitWiden(win), f), f);
  const Working u = UnitStep(x87::Divide(one, UnitWiden(draw), f), f);
  const Working s = UnitStep(x87::Add(t, u, f), f);
  const Working v = UnitStep(x87::Divide(one, UnitWiden(loss), f), f);
  const Working s2 = UnitStep(x87::Add(s, v, f), f);
  return UnitNarrow(UnitStep(x87::Divide(one, s2, f), f));
}

// Product first, then the quotient, left wide and not narrowed.
Working UnitConvertOdds(Odds odds, Odds target, Odds rate) {
  FpFlags f = 0;
  const Working p = UnitStep(x87::Multiply(UnitWiden(odds), UnitWiden(target), f), f);
  return UnitStep(x87::Divide(p, UnitWiden(rate), f), f);
}

// Each triple is checked both as three odds for the rate and as odds, target and rate for the
// conversion.
void ExpectFormulasAsUnit(Odds a, Odds b, Odds c, const std::string& what) {
  ExpectSameAsUnit([&] { return Widen(PayoutRate(a, b, c)); },
                   [&] { return UnitWiden(UnitPayoutRate(a, b, c)); }, "rate " + what);
  ExpectSameAsUnit([&] { return ConvertOdds(a, b, c); }, [&] { return UnitConvertOdds(a, b, c); },
                   "convert " + what);
}

Odds SignallingNaN() { return std::numeric_limits<Odds>::signaling_NaN(); }

TEST(FormulasAsOnTheUnit, OverFaultsAndOracleCases) {
  const Odds inf = std::numeric_limits<Odds>::infinity();
  const Odds nan = std::numeric_limits<Odds>::quiet_NaN();
  // 21 values, so 9261 triples. They cover zeros of both signs, the smallest normal and subnormal,
  // the largest magnitudes, infinities, quiet and signalling NaNs, and the market odds used
  // elsewhere in this file.
  const Odds special[] = {0.0f,   -0.0f,   1.0f,   k210,    k320,     k340,  0.9235f,
                          0.895f, FLT_MIN, 1e-45f, FLT_MAX, -FLT_MAX, inf,   -inf,
                          nan,    -2.5f,   1.35f,  0.9f,    1.60f,    3.15f, SignallingNaN()};
  for (const Odds a : special) {
    for (const Odds b : special) {
      for (const Odds c : special) {
        ExpectFormulasAsUnit(a, b, c,
                             testing::Hex(a) + " " + testing::Hex(b) + " " + testing::Hex(c));
      }
    }
  }
  // Wide values at the edges of the single range, plus 1e4000 and -1e-4000, which the extended
  // format holds but a single cannot.
  for (const long double x : {1e39L, -1e39L, 0x1.fffffefffffffffep127L, 0x1.ffffffp127L,
                              3.4028235e38L, 1e-50L, -1e-50L, 1e-40L, 0.895L, 1e4000L, -1e-4000L}) {
    ExpectSameAsUnit([&] { return Widen(NarrowToOdds(W(x))); },
                     [&] { return UnitWiden(UnitNarrow(W(x))); }, "narrow " + testing::Hex(W(x)));
  }
  // Encodings that no text yields: infinity, the default NaN, and one built from raw parts.
  for (const Working x : {Extended::Infinity(), Extended::DefaultNaN(),
                          Extended::FromParts(0x8000000000000001ULL, 0x7FFF)}) {
    ExpectSameAsUnit([&] { return Widen(NarrowToOdds(x)); },
                     [&] { return UnitWiden(UnitNarrow(x)); }, "narrow " + testing::Hex(x));
  }
}

TEST(FormulasAsOnTheUnit, OverRandomOdds) {
  std::mt19937 random(12);
  const auto odds = [&] {
    const std::uint32_t bits = random();
    return random() % 4 == 0 ? 0.0f : single::FromBits(bits);  // every encoding, zero often
  };
  // 100000 rounds. Each round also narrows one random extended encoding, built from a 64-bit
  // significand and a 16-bit sign-and-exponent word.
  for (int n = 0; n < 100000; ++n) {
    const Odds a = odds(), b = odds(), c = odds();
    ExpectFormulasAsUnit(a, b, c, testing::Hex(a) + " " + testing::Hex(b) + " " + testing::Hex(c));
    const std::uint64_t sig = (static_cast<std::uint64_t>(random()) << 32) | random();
    const auto se = static_cast<std::uint16_t>(random());
    const Working wide = Extended::FromParts(sig, se);
    ExpectSameAsUnit([&] { return Widen(NarrowToOdds(wide)); },
                     [&] { return UnitWiden(UnitNarrow(wide)); }, "narrow " + testing::Hex(wide));
  }
}

// A fault flag someone else left pending on the unit is no error of ours.
TEST(FormulasAsOnTheUnit, StaleFaultFlagIsNoError) {
  FpFlags f = 0;
  x87::Divide(Extended::One(), Extended::Zero(), f);  // leaves zero-divide pending, masked
  // The pending masked zero-divide must not become an error of ours; the rate still comes out
  // exact.
  EXPECT_EQ(PayoutRate(k210, k320, k340), 0.923524677753448486328125f);
  x87::Divide(Extended::One(), Extended::Zero(), f);
  EXPECT_EQ(Digits(ConvertOdds(1.35f, 0.895f, 0.9f)).substr(0, 21), "1.3425000306632786748");
  // Resets the unit so the leftover flag reaches no later test.
  InitFloatEnvironment();
}
#endif

}  // namespace
}  // namespace payout

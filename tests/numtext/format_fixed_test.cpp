/*
 * Checks that extended Working values are written as fixed-point text under the four-decimal rate
 * pattern and the three-decimal odds pattern, and checks the 18-digit decimal form those texts
 * come from. Parameterized cases pin rounding, signs, zero, very large values switching to an E
 * form, and INF and NAN. A randomized test holds the fast integer path to the stepwise one, for
 * both the form and the text. The number format is global state, so the test that changes it puts
 * it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numtext/decimal_form.h"
#include "numtext/text_to_number.h"
#include "test_support.h"

namespace payout {
namespace {

using testing::Hex;
using testing::W;

constexpr NumberFormat kPoint{'.'};

// The extended value nearest to a decimal text.
Working Nearest(const char* text) { return testing::W(std::strtold(text, nullptr)); }

// name becomes the test's suffix; four and three are the expected texts under kRatePattern and
// kOddsPattern.
struct FormatCase {
  const char* name;
  Working value;
  const char* four;   // "0.0000"
  const char* three;  // "0.000"
};

class FormatFixedTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFixedTest, WritesBothPatterns) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatFixed(c.value, kRatePattern, kPoint), c.four) << Hex(c.value);
  EXPECT_EQ(FormatFixed(c.value, kOddsPattern, kPoint), c.three) << Hex(c.value);
}

// Halves round away from zero on the 18-digit form, so -0.00005 gives -0.0001 while a negative
// that rounds to zero loses its minus. 1.0005f gives 1.000 at three decimals, so that float lies
// below 1.0005. From 1e18 the text takes a mantissa and an E exponent with at most 15 significant
// digits (1.23456789012346E20), whatever the pattern.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatFixedTest,
    ::testing::Values(FormatCase{"single_0_12345", Widen(0.12345f), "0.1235", "0.123"},
                      FormatCase{"exact_1_0625", W(1.0625L), "1.0625", "1.063"},
                      FormatCase{"negative_1_0625", W(-1.0625L), "-1.0625", "-1.063"},
                      FormatCase{"single_1_0005", Widen(1.0005f), "1.0005", "1.000"},
                      FormatCase{"nearest_0_99995", Nearest("0.99995"), "1.0000", "1.000"},
                      FormatCase{"twelve_and_a_half", W(12.5L), "12.5000", "12.500"},
                      FormatCase{"hundred", W(100.0L), "100.0000", "100.000"},
                      FormatCase{"zero", W(0.0L), "0.0000", "0.000"},
                      FormatCase{"negative_zero", W(-0.0L), "0.0000", "0.000"},
                      FormatCase{"denormal", Extended::FromParts(1, 0), "0.0000", "0.000"},
                      FormatCase{"nearest_minus_0_00004", Nearest("-0.00004"), "0.0000", "0.000"},
                      FormatCase{"nearest_minus_0_00005", Nearest("-0.00005"), "-0.0001", "0.000"},
                      FormatCase{"nearest_minus_0_0005", Nearest("-0.0005"), "-0.0005", "-0.001"},
                      FormatCase{"eighteen_digits", Nearest("123456789012345.678"),
                                 "123456789012345.6780", "123456789012345.678"},
                      FormatCase{"ten_to_18", W(1e18L), "1E18", "1E18"},
                      FormatCase{"one_and_a_half_e20", W(1.5e20L), "1.5E20", "1.5E20"},
                      FormatCase{"minus_one_and_a_half_e20", W(-1.5e20L), "-1.5E20", "-1.5E20"},
                      FormatCase{"twenty_one_digits", W(123456789012345678901.0L),
                                 "1.23456789012346E20", "1.23456789012346E20"},
                      FormatCase{"tiny", W(1e-30L), "0.0000", "0.000"},
                      FormatCase{"rounds_up_from_nothing", W(0.00006L), "0.0001", "0.000"},
                      FormatCase{"carry_into_new_digit", W(9.9996L), "9.9996", "10.000"},
                      FormatCase{"convert_result", W(2.0351920646242161452L), "2.0352", "2.035"},
                      FormatCase{"infinity", Extended::Infinity(), "INF", "INF"},
                      FormatCase{"minus_infinity", Extended::Infinity(true), "-INF", "-INF"},
                      FormatCase{"not_a_number", Extended::DefaultNaN(), "NAN", "NAN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatFixed, WritesTheCurrentSeparator) {
  EXPECT_EQ(FormatFixed(W(12.5L), kRatePattern, NumberFormat{','}), "12,5000");
  EXPECT_EQ(FormatFixed(W(12.5L), kOddsPattern, NumberFormat{','}), "12,500");
  EXPECT_EQ(FormatFixed(W(0.0L), kOddsPattern, NumberFormat{','}), "0,000");
  // EXPECT rather than ASSERT is used before the restore, so a failed check still lets
  // SetNumberFormat(saved) run.
  const NumberFormat saved = CurrentNumberFormat();
  SetNumberFormat(NumberFormat{','});
  EXPECT_EQ(FormatFixed(W(1.5e20L), kOddsPattern), "1,5E20");
  SetNumberFormat(saved);
}

// Ties are decided on the 18-digit form, not on the exact binary value.
TEST(DecimalForm, WorkedExample) {
  // The form reads as digits × 10^(exponent − 18). 123450003564357758 at exponent 0 is
  // 0.123450003564357758, just above 0.12345, which is why the rate pattern gives 0.1235. 10^18 is
  // 100000000000000000 at exponent 19.
  const DecimalForm form = ToDecimalForm(Widen(0.12345f));
  EXPECT_EQ(form.digits, 123450003564357758ULL);
  EXPECT_EQ(form.exponent, 0);
  const DecimalForm ten = ToDecimalForm(W(1e18L));
  EXPECT_EQ(ten.digits, 100000000000000000ULL);
  EXPECT_EQ(ten.exponent, 19);
}

TEST(DecimalForm, HasEighteenDigitsOverTheWholeRange) {
  // Every seventh binary exponent across the extended range is tried, and digits must stay in
  // [kFormLimit / 10, kFormLimit), a single decimal length.
  for (int e = -16382; e <= 16383; e += 7) {
    const DecimalForm form = ToDecimalForm(W(std::ldexp(1.37L, e)));
    ASSERT_GE(form.digits, kFormLimit / 10) << e;
    ASSERT_LT(form.digits, kFormLimit) << e;
  }
}

TEST(IsAboveZeroText, SortsBytewiseAgainstZero) {
  // "" and "0" are not above "0", while "00" and "0 " are, being longer. ".", "+", "-", space and
  // tab sort below '0'. A first byte with the high bit set counts as above, so bytes compare
  // unsigned.
  const std::pair<const char*, bool> cases[] = {
      {"", false},   {"0", false},  {"00", true},  {"0.", true},           {"0 ", true},
      {"0.5", true}, {"1", true},   {"abc", true}, {".", false},           {".5", false},
      {" 1", false}, {"+1", false}, {"-1", false}, {"\xe8\x83\x9c", true}, {"\t1", false}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsAboveZeroText(text), expected) << text;
}

// The form and the texts in integers against the unit's steps and the rule step by step, over
// random significands in and around the range the integers take, and over every kind of
// pattern. PAYOUT_FORM_PATTERNS sets the count for a long run by hand.
TEST(DecimalForm, IntegersGiveTheStepwiseFormAndText) {
  const char* count_text = std::getenv("PAYOUT_FORM_PATTERNS");
  // atoll gives 0 for text it cannot read, which runs no patterns.
  const long long count = count_text != nullptr ? std::atoll(count_text) : 2000000;
  std::mt19937_64 random(20261218);
  std::string fast_text, stepwise_text;
  for (long long n = 0; n < count; ++n) {
    const std::uint64_t bits = random();
    // Bit 63 is set, as the explicit integer bit of a normal extended value needs.
    std::uint64_t significand = random() | (1ULL << 63);
    // One draw in four clears a random number of low bits, leaving short significands whose values
    // can fall exactly on decimal ties.
    if (n % 4 == 0) significand &= ~((1ULL << (bits % 64)) - 1);  // short significands: ties
    // The biased exponent is e + 16383, so e = 0 means values in [1, 2); one draw in eight spans
    // the whole normal range.
    int e = n % 8 == 0 ? static_cast<int>(bits % 32766) - 16382
                       : static_cast<int>(bits % 80) - 12;  // around 10^-2..10^18
    auto sign_exponent = static_cast<std::uint16_t>(e + 16383);
    Working value = Extended::FromParts(significand, sign_exponent);
    const DecimalForm fast = ToDecimalForm(value);
    const DecimalForm unit = ToDecimalFormOnUnit(value);
    ASSERT_TRUE(fast.digits == unit.digits && fast.exponent == unit.exponent)
        << Hex(value) << ": " << fast.digits << "e" << fast.exponent << " vs " << unit.digits << "e"
        << unit.exponent;

    // The text check runs on arbitrary bit patterns one time in sixteen. Other values have their
    // sign flipped when bit 40 is set, and bit 41 picks the separator.
    if (n % 16 == 1) {  // any encoding: unnormals, NaNs, denormals
      significand = random();
      sign_exponent = static_cast<std::uint16_t>(random());
      value = Extended::FromParts(significand, sign_exponent);
    } else if (bits & (1ULL << 40)) {
      value = value.Negated();
    }
    const NumberFormat format{(bits & (1ULL << 41)) ? ',' : '.'};
    for (const FixedPattern pattern : {kRatePattern, kOddsPattern}) {
      // AppendFixed and AppendFixedStepwise append, so the reused strings are cleared first.
      fast_text.clear();
      stepwise_text.clear();
      AppendFixed(fast_text, value, pattern, format);
      AppendFixedStepwise(stepwise_text, value, pattern, format);
      ASSERT_EQ(fast_text, stepwise_text) << Hex(value);
    }
  }
}

}  // namespace
}  // namespace payout

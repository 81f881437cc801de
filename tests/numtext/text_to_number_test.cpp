/*
 * Checks that TextToNumber turns decimal text into the exact Working bits expected. It covers
 * accepted and refused forms, rounding at each digit past the nineteenth, the separator from the
 * current format, agreement with strtold for short texts, and the exact error message. On x87
 * builds it also checks that the caller's control word is put back and that a refused text leaves
 * no flags set. DivideByReciprocal is held to DivideExactly over every digit count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "errors/errors.h"
#include "numtext/exact_scale.h"
#include "numtext/pow10.h"
#include "numtext/text_to_number.h"
#include "test_support.h"

namespace payout {
namespace {

using testing::Div;
using testing::ErrorFlagsClear;
using testing::Hex;
using testing::Mul;
using testing::SameBits;
using testing::W;

constexpr NumberFormat kPoint{'.'};
constexpr NumberFormat kComma{','};

// format defaults to a point, so most cases leave it out.
struct ValueCase {
  const char* text;
  Working expected;
  NumberFormat format = kPoint;
};

class TextToNumberValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TextToNumberValue, GivesTheExactValue) {
  const ValueCase& c = GetParam();
  const Working value = TextToNumber(c.text, c.format);
  EXPECT_TRUE(SameBits(value, c.expected))
      << "'" << c.text << "' gave " << Hex(value) << ", expected " << Hex(c.expected);
  // A successful parse must leave no error flags set.
  EXPECT_TRUE(ErrorFlagsClear());
}

// "." reads as 0 and "-." as negative zero. An exponent marker with no digits, as in "1e" or
// "1E-", counts as exponent 0, and 1e-4999 underflows to a zero that keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    AcceptedForms, TextToNumberValue,
    ::testing::Values(ValueCase{"0.895", Div(W(895), W(1000))}, ValueCase{" 2.5  ", W(2.5L)},
                      ValueCase{"2.", W(2)}, ValueCase{".5", W(0.5L)}, ValueCase{".", W(0)},
                      ValueCase{"-.", W(-0.0L)}, ValueCase{"-0", W(-0.0L)}, ValueCase{"+7", W(7)},
                      ValueCase{"1e3", W(1000)}, ValueCase{"1E+3", W(1000)}, ValueCase{"1e", W(1)},
                      ValueCase{"1e+", W(1)}, ValueCase{"1E-", W(1)}, ValueCase{"2.5e-1", W(0.25L)},
                      ValueCase{"0001.2500", W(1.25L)},
                      // 500 stops the exponent: 10^500, split 20 + 480.
                      ValueCase{"1e0500", Mul(kPow10Small[20], kPow10Medium[15])},
                      ValueCase{"1e600",
                                Mul(Mul(kPow10Small[24], kPow10Medium[2]), kPow10Large[1])},
                      ValueCase{"1e-4999", W(0)}, ValueCase{"-1e-4999", W(-0.0L)},
                      ValueCase{"2,5", W(2.5L), kComma}));

// 20 and more significant digits: every "times ten, plus digit" step rounds.
TEST(TextToNumber, DigitsPastNineteenRoundAtEachStep) {
  // 1234567890123456789 is below 2^63, so it is exact. Each further digit multiplies by ten and
  // adds, rounding each time, and the decimal texts then divide by 10^9 or 10^25.
  Working expected = W(1234567890123456789.0L);
  for (const char c : std::string("123")) {
    expected = Mul(expected, W(10));
    expected = testing::Add(expected, W(c - '0'));
  }
  EXPECT_TRUE(SameBits(TextToNumber("1234567890123456789123"), expected));
  EXPECT_TRUE(SameBits(TextToNumber("1234567890123.456789123"), Div(expected, kPow10Small[9])));
  EXPECT_TRUE(
      SameBits(TextToNumber("0.0001234567890123456789123"), Div(expected, kPow10Small[25])));
}

class TextToNumberError : public ::testing::TestWithParam<std::pair<std::string, NumberFormat>> {};

TEST_P(TextToNumberError, QuotesTheTextExactly) {
  const auto& [text, format] = GetParam();
#if PAYOUT_EXTENDED_X87
  const std::uint16_t cw_before = x87::ControlWord();
  Div(W(1), W(3));  // leaves the inexact flag pending, as a caller may
#endif
  try {
    TextToNumber(text, format);
    FAIL() << "'" << text << "' was accepted";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'" + text + "' is not a valid floating point value");
  }
#if PAYOUT_EXTENDED_X87
  // Even the inexact flag left pending before the call must be gone after the refusal.
  EXPECT_EQ(x87::StatusWord() & kAllFlags, 0);  // fuzz: refused texts kept pending flags
  EXPECT_EQ(x87::ControlWord(), cw_before);
#endif
}

// The refused texts include a lone sign, the wrong separator for the format, an embedded NUL (the
// three-character string), 6000 nines, and 1e4999 and 1e5000, though 1e-4999 reads as zero.
INSTANTIATE_TEST_SUITE_P(
    Refused, TextToNumberError,
    ::testing::Values(
        std::pair{std::string(""), kPoint}, std::pair{std::string(" "), kPoint},
        std::pair{std::string("+"), kPoint}, std::pair{std::string("-"), kPoint},
        std::pair{std::string("- 5"), kPoint}, std::pair{std::string("e5"), kPoint},
        std::pair{std::string("1,5"), kPoint}, std::pair{std::string("1.5.3"), kPoint},
        std::pair{std::string("1 000"), kPoint}, std::pair{std::string("\t1"), kPoint},
        std::pair{std::string("1e5000"), kPoint}, std::pair{std::string("1e4999"), kPoint},
        std::pair{std::string("abc"), kPoint}, std::pair{std::string("0.895"), kComma},
        std::pair{std::string("2\xe8\x83\x9c"), kPoint},  // a Chinese character
        std::pair{std::string("1\0002", 3), kPoint}, std::pair{std::string(6000, '9'), kPoint}));

#if PAYOUT_EXTENDED_X87
TEST(TextToNumber, CallersControlWordIsPutBack) {
  const Working tenth = Div(W(1), W(10));
  const Working small = Div(W(1), kPow10Small[31]);  // a step on the unit, past the integers
  // The parse must give full extended results under a control word another library left, and hand
  // that word back unchanged.
  x87::LoadControlWord(0x027F);  // double precision, as another library might leave it
  EXPECT_TRUE(SameBits(TextToNumber("0.1"), tenth));
  EXPECT_EQ(x87::ControlWord(), 0x027F);
  EXPECT_TRUE(SameBits(TextToNumber("0.1e-30"), small));
  EXPECT_EQ(x87::ControlWord(), 0x027F);
  // Re-initialises the float environment for the tests that follow.
  InitFloatEnvironment();
}
#endif

TEST(TextToNumber, SeparatorComesFromTheCurrentFormat) {
  const NumberFormat saved = CurrentNumberFormat();
  // The current format is global, so the test restores it at the end.
  SetNumberFormat(kComma);
  EXPECT_TRUE(SameBits(TextToNumber("12,5"), W(12.5L)));
  EXPECT_THROW(TextToNumber("12.5"), EConvertError);
  SetNumberFormat(saved);
}

// glibc's strtold rounds correctly; with at most 19 significant digits and 27 decimals the digit
// loop is exact and the scaling one rounded division or multiplication, so both must agree.
TEST(TextToNumber, MatchesStrtoldForShortTexts) {
  std::mt19937_64 random(20261216);
  for (int n = 0; n < 200000; ++n) {
    // One to 19 digits and 0 to 27 decimals, the range in which both parsers must agree.
    const int digits = 1 + static_cast<int>(random() % 19);
    const int decimals = static_cast<int>(random() % 28);
    std::string text;
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    if (decimals > 0) {
      // Put the point inside or in front, padding with zeros after it as needed.
      if (decimals >= digits) {
        // For example, digits "123" with 5 decimals becomes "0.00123".
        text = "0." + std::string(static_cast<std::size_t>(decimals - digits), '0') + text;
      } else {
        // For example, "12345" with 2 decimals becomes "123.45".
        text.insert(text.size() - static_cast<std::size_t>(decimals), ".");
      }
    }
    const Working ours = TextToNumber(text, kPoint);
    const Working reference = W(std::strtold(text.c_str(), nullptr));
    ASSERT_TRUE(SameBits(ours, reference))
        << text << ": ours " << Hex(ours) << ", strtold " << Hex(reference);
  }
}

// The reciprocal multiplication against the exact division it stands in for, over digit counts
// and decimals alike; digits near a power of two and all nines probe the carry cases.
TEST(DivideByReciprocal, SameAsTheExactDivision) {
  std::mt19937_64 random(20261217);
  // An ASSERT in the lambda returns from the lambda only, so the loops carry on with the next
  // case.
  const auto check = [](std::uint64_t m, int k) {
    Working fast, exact;
    DivideByReciprocal(m, k, Sign::kPlus, fast);
    DivideExactly(m, k, Sign::kPlus, exact);
    ASSERT_TRUE(SameBits(fast, exact))
        << m << " / 10^" << k << ": " << Hex(fast) << " vs " << Hex(exact);
  };
  for (int k = 1; k <= 19; ++k) {
    for (const std::uint64_t m : {1ULL, 5ULL, 9ULL, 10ULL, 9999999999999999999ULL, (1ULL << 63),
                                  (1ULL << 63) - 1, 1ULL << 32, 3ULL << 40}) {
      check(m, k);
    }
    for (int n = 0; n < 200000; ++n) {
      // m lies below a random power from 10^1 to 10^19, and zero is skipped.
      const std::uint64_t m = random() % kPow10Integer[1 + random() % 19];
      if (m != 0) check(m, k);
    }
  }
}

}  // namespace
}  // namespace payout

#include <array>
#include <cstdint>

#include "errors/errors.h"
#include "extended/float_env.h"
#include "numtext/exact_scale.h"
#include "numtext/pow10.h"
#include "numtext/text_scan.h"
#include "numtext/text_to_number.h"

namespace payout {
namespace {

// 19 decimal digits always fit a 64-bit integer, whose conversion to working precision is
// exact; so does the digit loop's value up to there.
constexpr int kExactDigits = 19;
// Powers of ten a 64-bit integer holds, and so the exponents the integer path takes.
constexpr int kExactExponent = 19;

// The mantissa's first significant digits as an integer. Leading zeros add nothing, and up to
// 19 significant digits the digit loop is exact, so the integer is the loop's value.
struct DigitSum {
  std::uint64_t exact = 0;
  int taken = 0;               // significant digits in `exact`
  const char* rest = nullptr;  // the first significant digit past the 19th, if any
};

// Adds the digits from `p` on to `sum`, up to `end` or the first byte that is no digit, which
// it returns. Digits past the 19th significant one are left out and marked by sum.rest.
const char* TakeDigits(const char* p, const char* end, DigitSum& sum) noexcept {
  for (; p != end; ++p) {
    const auto digit = static_cast<unsigned>(*p - '0');
    if (digit >= 10) break;
    if (sum.taken == kExactDigits) {
      if (sum.rest == nullptr) sum.rest = p;
      continue;
    }
    sum.exact = sum.exact * 10 + digit;
    sum.taken += sum.exact != 0 ? 1 : 0;  // leading zeros leave both at zero
  }
  return p;
}

const char* End(std::string_view part) noexcept { return part.data() + part.size(); }

// The common shape of a box text, read in one pass without the general scanner: up to 20 bytes of
// digits with at most one separator, nothing else, at most 19 digits, so that their integer is
// exact. False sends the text to the general path, which gives the same value for it.
bool PlainValue(std::string_view text, char separator, Working& out) noexcept {
  if (text.empty() || text.size() > kExactDigits + 1) return false;
  const char* const end = End(text);
  const char* separator_at = nullptr;
  std::uint64_t exact = 0;
  for (const char* p = text.data(); p != end; ++p) {
    const auto digit = static_cast<unsigned>(*p - '0');
    if (digit < 10) {
      exact = exact * 10 + digit;
    } else if (*p == separator && separator_at == nullptr) {
      separator_at = p;
    } else {
      return false;
    }
  }
  std::size_t decimals = 0;
  if (separator_at != nullptr) {
    if (text.size() == 1) return false;  // a lone separator
    decimals = static_cast<std::size_t>(end - separator_at - 1);
  } else if (text.size() > kExactDigits) {
    return false;
  }
  if (decimals != 0 && exact != 0) {
    DivideByReciprocal(exact, static_cast<int>(decimals), Sign::kPlus, out);
  } else {
    ScaleInIntegers(exact, -static_cast<int>(decimals), Sign::kPlus, out);
  }
  return true;
}

// The digits 0 to 9 as Working values.
constexpr auto kDigitValues = [] {
  std::array<Working, 10> digits{};
  for (unsigned d = 0; d < 10; ++d) digits[d] = soft::FromInteger(d);
  return digits;
}();
constexpr Working kTen = soft::FromInteger(10);

// Every other text: the digit loop and the scaling rule, one rounded operation a step. Past 19
// significant digits each "times ten, plus digit" rounds. An overflow or an invalid operation in
// any step makes the text no number; an underflow does not.
bool StepValue(const ScannedNumber& number, Working& out) noexcept {
  DigitSum sum;
  TakeDigits(number.integer_digits.data(), End(number.integer_digits), sum);
  TakeDigits(number.fraction_digits.data(), End(number.fraction_digits), sum);
  std::string_view rest_integer, rest_fraction;
  if (sum.rest != nullptr) {
    const char* const integer_end = End(number.integer_digits);
    if (sum.rest >= number.integer_digits.data() && sum.rest < integer_end) {
      rest_integer = std::string_view(sum.rest, static_cast<std::size_t>(integer_end - sum.rest));
      rest_fraction = number.fraction_digits;
    } else {
      rest_fraction = std::string_view(
          sum.rest, static_cast<std::size_t>(End(number.fraction_digits) - sum.rest));
    }
  }
  const std::int64_t n = number.exponent - static_cast<std::int64_t>(number.fraction_digits.size());
  if (sum.rest == nullptr && n >= -kExactExponent && n <= kExactExponent) {
    ScaleInIntegers(sum.exact, static_cast<int>(n), number.negative ? Sign::kMinus : Sign::kPlus,
                    out);
    return true;
  }

  [[maybe_unused]] const ScopedWorkingEnvironment environment;
  FpFlags flags = 0;
  // Up to here the loop's value is the exact integer of the first 19 significant digits.
  Working value = ext::FromInteger(sum.exact);
  for (const std::string_view digits : {rest_integer, rest_fraction}) {
    for (const char c : digits) {
      value = ext::Multiply(value, kTen, flags);
      value = ext::Add(value, kDigitValues[static_cast<unsigned>(c - '0')], flags);
    }
  }
  value = ScaleByPowerOfTen(value, n, flags);
  if ((flags & (kFlagOverflow | kFlagInvalid)) != 0) return false;
  out = number.negative ? value.Negated() : value;
  return true;
}

// Any other text: the scanner, then the integer path where it applies, else the steps.
bool GeneralValue(std::string_view text, char separator, Working& value) noexcept {
  const auto number = ScanNumberText(text, separator);
  if (!number) {
    ClearFloatFlags();  // a refusal leaves no flag pending
    return false;
  }
  return StepValue(*number, value);
}

}  // namespace

// The integer paths leave the unit alone; the steps put the caller's settings back and leave no
// flag pending (ScopedWorkingEnvironment), on success and failure alike.
bool TryTextToNumber(std::string_view text, NumberFormat format, Working& value) noexcept {
  return PlainValue(text, format.decimal_separator, value) ||
         GeneralValue(text, format.decimal_separator, value);
}

Working TextToNumber(std::string_view text, NumberFormat format) {
  Working value;
  if (PlainValue(text, format.decimal_separator, value)) return value;
  if (!GeneralValue(text, format.decimal_separator, value)) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw EConvertError(std::move(message));
  }
  return value;
}

Working TextToNumber(std::string_view text) { return TextToNumber(text, CurrentNumberFormat()); }

Working ShownFixedValue(std::string_view written, ShownDigits shown, FixedPattern pattern,
                        NumberFormat format) {
  // Beyond 19 decimals the reading scales in steps, not by one exact division.
  if (!shown.known || pattern.Decimals() > kExactExponent) return TextToNumber(written, format);
  Working value;
  ScaleInIntegers(shown.integer, -pattern.Decimals(), Sign::kPlus, value);
  return value;
}

}  // namespace payout

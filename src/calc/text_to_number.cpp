#include <cstdint>

#include "calc/errors.h"
#include "calc/float_env.h"
#include "calc/number_text.h"
#include "calc/pow10.h"
#include "calc/text_scan.h"

namespace payout {
namespace {

// 19 decimal digits always fit a 64-bit integer, whose conversion to working precision is
// exact; so does the digit loop's value up to there.
constexpr int kExactDigits = 19;

// Runs the digit loop and the scaling; returns the unit's flags from them.
std::uint16_t ComputeValue(const ScannedNumber& number, Working& result) noexcept {
  // Leading zeros add nothing; the first 19 significant digits go to an integer, the digits
  // after them (if any) are left in rest_integer and rest_fraction.
  std::uint64_t exact = 0;
  int taken = 0;
  std::string_view rest_integer;
  std::string_view rest_fraction;
  auto take = [&](std::string_view part) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      const char c = part[i];
      if (taken == 0 && c == '0') continue;
      if (taken == kExactDigits) return part.substr(i);
      exact = exact * 10 + static_cast<std::uint64_t>(c - '0');
      ++taken;
    }
    return std::string_view();
  };
  rest_integer = take(number.integer_digits);
  if (rest_integer.empty()) {
    rest_fraction = take(number.fraction_digits);
  } else {
    rest_fraction = number.fraction_digits;
  }

  Working value = static_cast<Working>(exact);
  x87::ClearFlagsBefore(value);
  // Past 19 digits every step rounds, as the digit loop prescribes.
  for (std::string_view digits : {rest_integer, rest_fraction}) {
    for (const char c : digits) {
      value = value * 10.0L;
      value = value + static_cast<Working>(c - '0');
    }
  }
  const auto decimals = static_cast<std::int64_t>(number.fraction_digits.size());
  value = ScaleByPowerOfTen(value, number.exponent - decimals);
  if (number.negative) value = -value;
  result = value;
  return x87::FlagsAfter(result);
}

}  // namespace

bool TryTextToNumber(std::string_view text, NumberFormat format, Working& value) noexcept {
  const auto number = ScanNumberText(text, format.decimal_separator);
  if (!number) return false;
  const std::uint16_t caller_cw = x87::ControlWord();
  if (caller_cw != kWorkingControlWord) x87::LoadControlWord(kWorkingControlWord);
  Working result;
  const std::uint16_t flags = ComputeValue(*number, result);
  x87::ClearFlags();
  if (caller_cw != kWorkingControlWord) x87::LoadControlWord(caller_cw);
  if (flags & (kFlagOverflow | kFlagInvalid)) return false;
  value = result;
  return true;
}

Working TextToNumber(std::string_view text, NumberFormat format) {
  Working value;
  if (!TryTextToNumber(text, format, value)) {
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

}  // namespace payout

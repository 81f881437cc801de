/*
 * Splits a number text into sign, mantissa digits and exponent in one forward pass over the index
 * i that both lambdas share. The digit parts of ScannedNumber are views into the text itself, so
 * they stay valid only while the text does. Any byte left unread after the trailing blanks makes
 * the whole text no number.
 */
#include "numtext/text_scan.h"

#include <cstddef>

namespace payout {
namespace {

constexpr std::int64_t kExponentStop = 500;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<ScannedNumber> ScanNumberText(std::string_view text, char separator) noexcept {
  ScannedNumber number;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skip_blanks = [&] {
    while (i < n && text[i] == ' ') ++i;
  };
  auto take_digits = [&] {
    const std::size_t start = i;
    while (i < n && IsDigit(text[i])) ++i;
    return text.substr(start, i - start);
  };

  skip_blanks();
  if (i < n && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';

  number.integer_digits = take_digits();
  bool has_separator = false;
  if (i < n && text[i] == separator) {
    has_separator = true;
    ++i;
    number.fraction_digits = take_digits();
  }
  if (number.integer_digits.empty() && number.fraction_digits.empty() && !has_separator) {
    return std::nullopt;
  }

  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    std::int64_t exponent = 0;
    // The exponent takes digits only while its value is still below 500, so it reaches at most
    // 4999 (499, then a last 9). For "1e5000" the loop stops at 500 with a 0 unread, and the end
    // test refuses the text.
    while (i < n && IsDigit(text[i]) && exponent < kExponentStop) {
      exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    number.exponent = exponent_negative ? -exponent : exponent;
  }

  skip_blanks();
  if (i != n) return std::nullopt;
  return number;
}

}  // namespace payout

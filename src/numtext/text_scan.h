// The accepted form of a number text, read byte by byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace payout {

// The parts of a text that has the accepted form.
struct ScannedNumber {
  bool negative = false;
  // The mantissa's digits, before and after the separator, in order, leading zeros included.
  std::string_view integer_digits;
  std::string_view fraction_digits;
  // The exponent's value, negative after "-"; 0 when absent or without digits.
  std::int64_t exponent = 0;
};

// Reads: blanks (only the space), at most one sign, the mantissa (digits, optionally the
// separator and digits; at least one digit or the separator), optionally "E"/"e" with at most
// one sign and digits taken while the exponent is below 500, blanks, the end.
// Anything else gives nullopt.
//   ScanNumberText(" 2.5  ", '.') -> {+, "2", "5", 0}; ScanNumberText("1e5000", '.') -> nullopt.
std::optional<ScannedNumber> ScanNumberText(std::string_view text, char separator) noexcept;

}  // namespace payout

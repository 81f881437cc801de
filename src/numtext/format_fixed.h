// Writing a number with fixed decimals: the patterns and the formatting rule.
#pragma once

#include <cstdint>
#include <string>

#include "extended/precision.h"
#include "numtext/number_format.h"

namespace payout {

// "0" followed by a separator and D zeros: the form of a fixed pattern with D decimals, D at
// most kMaxDecimals.
class FixedPattern {
 public:
  static constexpr int kMaxDecimals = 20;

  consteval explicit FixedPattern(const char* text) : decimals_(CountDecimals(text)) {}
  int Decimals() const noexcept { return decimals_; }

 private:
  static consteval int CountDecimals(const char* text) {
    if (text[0] != '0' || text[1] != '.') throw "a fixed pattern is 0.0...0";
    int d = 0;
    for (const char* p = text + 2; *p != '\0'; ++p, ++d) {
      if (*p != '0') throw "a fixed pattern is 0.0...0";
    }
    if (d > kMaxDecimals) throw "a fixed pattern has at most 20 decimals";
    return d;
  }
  int decimals_;
};

inline constexpr FixedPattern kRatePattern{"0.0000"};
inline constexpr FixedPattern kOddsPattern{"0.000"};

// Writes `value` with the pattern's decimals and the format's separator, rounded half away from
// zero on the value's 18-digit decimal form; no grouping, no "+", no exponent. Zero and values
// that round to zero give "0.000…" without a sign; from 10^18 on, the general form with 15
// significant digits ("1.5E20"); "INF", "-INF", "NAN" for the special values.
//   FormatFixed(0.12345f, "0.0000") -> "0.1235"; FormatFixed(-0.00004, "0.000") -> "0.000";
//   FormatFixed(1e18, "0.0000") -> "1E18".
std::string FormatFixed(Working value, FixedPattern pattern, NumberFormat format);
std::string FormatFixed(Working value, FixedPattern pattern);
// Appends instead of returning, so a caller can reuse one buffer.
void AppendFixed(std::string& out, Working value, FixedPattern pattern, NumberFormat format);

// The most bytes a fixed text takes: a sign, 18 integer digits, the separator and the decimals.
inline constexpr std::size_t kMaxFixedText = 2 + 18 + FixedPattern::kMaxDecimals;
// Every byte a fixed text may hold besides the separator.
inline constexpr char kFixedTextBytes[] = "0123456789-EINFA";

// The digits of a fixed text as one integer N, where the text is N with its last D digits after
// the separator and nothing else (no sign, no exponent, at most 19 digits): a caller that would
// read the text again takes its value from N instead. `known` is false for any other text.
//   "12.3450" -> {123450, true}; "-0.0010" or "1E18" -> {0, false}.
struct ShownDigits {
  std::uint64_t integer = 0;
  bool known = false;
};

// The text of AppendFixed written at `out`, which has room for kMaxFixedText bytes; returns its
// end. `shown` gets its digits.
char* WriteFixed(char* out, Working value, FixedPattern pattern, NumberFormat format,
                 ShownDigits& shown) noexcept;

}  // namespace payout

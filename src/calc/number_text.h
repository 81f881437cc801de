// Number texts: reading a box text as a number, writing a number with fixed decimals, and the
// compute command's guard.
#pragma once

#include <string>
#include <string_view>

#include "calc/number_format.h"
#include "calc/precision.h"

namespace payout {

// Reads a text of the accepted form (see ScanNumberText) as a working-precision value: every
// mantissa digit is one rounded "times ten, plus digit" step (exact up to 19 significant
// digits), then the value is scaled by 10^(exponent - decimals). A fault is found from the
// steps' own flags; in the x87 build the caller's control word is put back and no flag is left
// pending, on success and failure alike.
// Raises EConvertError "'<text>' is not a valid floating point value", quoting the text exactly
// as passed, for a text of another form or a number beyond the working range.
//   TextToNumber("0.895") -> 895/1000 rounded once; TextToNumber("-.") -> -0;
//   TextToNumber("1e4999") -> EConvertError; TextToNumber("1e-4999") -> 0.
Working TextToNumber(std::string_view text, NumberFormat format);
Working TextToNumber(std::string_view text);

// As TextToNumber, without the error: false for a text that is no number.
bool TryTextToNumber(std::string_view text, NumberFormat format, Working& value) noexcept;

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

// The value TextToNumber reads from `written`, a text that AppendFixed has just written with
// `pattern` and `format`, taken from its digits: a fixed text of at most 19 digits is their
// integer over 10^D, rounded once, as the exact path of the reading gives; any other (a sign,
// the general form, a long number) is read by TextToNumber itself.
//   WrittenFixedValue("0.9235", kRatePattern, {'.'}) -> TextToNumber("0.9235").
Working WrittenFixedValue(std::string_view written, FixedPattern pattern, NumberFormat format);

// True when the text sorts strictly after "0" as unsigned bytes: its first byte is above "0",
// or it is "0" followed by anything. No numeric test.
//   "00" -> true, "0" -> false, ".5" -> false, "abc" -> true, "" -> false.
constexpr bool IsAboveZeroText(std::string_view text) noexcept {
  if (text.empty()) return false;
  const auto first = static_cast<unsigned char>(text[0]);
  return first > '0' || (first == '0' && text.size() > 1);
}

}  // namespace payout

// Reading a box text as a number, and the compute command's guard.
#pragma once

#include <string_view>

#include "extended/precision.h"
#include "numtext/format_fixed.h"
#include "numtext/number_format.h"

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

// The value TextToNumber reads from `written`, a text that WriteFixed has just written with
// `pattern` and `format`, taken from the digits it gave: their integer over 10^D, rounded once, as
// the exact path of the reading gives; a text whose digits are not known (a sign, the general
// form, a long number) is read by TextToNumber itself.
//   ShownFixedValue("0.9235", {9235, true}, kRatePattern, {'.'}) -> TextToNumber("0.9235").
Working ShownFixedValue(std::string_view written, ShownDigits shown, FixedPattern pattern,
                        NumberFormat format);

// True when the text sorts strictly after "0" as unsigned bytes: its first byte is above "0",
// or it is "0" followed by anything. No numeric test.
//   "00" -> true, "0" -> false, ".5" -> false, "abc" -> true, "" -> false.
constexpr bool IsAboveZeroText(std::string_view text) noexcept {
  if (text.empty()) return false;
  const auto first = static_cast<unsigned char>(text[0]);
  return first > '0' || (first == '0' && text.size() > 1);
}

}  // namespace payout

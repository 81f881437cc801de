// FormatFixed over any 80-bit pattern, with both patterns and both separators: a text of the
// fixed form, the general form or a special value; a fixed-form text read back gives a value
// that formats to the same text, and the value taken from the written digits is the one read
// back; and the form and text in integers are the stepwise ones.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "errors/errors.h"
#include "extended/extended.h"
#include "fuzz_support.h"
#include "numtext/decimal_form.h"
#include "numtext/text_to_number.h"
#if PAYOUT_FUZZ_MODELS
#include "models_probe.h"
#endif

namespace {

using payout::fuzz::Check;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "-"? digits separator D digits, with no sign on a text of zeros.
bool IsFixedForm(std::string_view text, int decimals, char separator) {
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') ++i;
  const std::size_t integer_start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == integer_start || i >= text.size() || text[i] != separator) return false;
  if (text.size() - i - 1 != static_cast<std::size_t>(decimals)) return false;
  bool nonzero = false;
  for (std::size_t j = integer_start; j < text.size(); ++j) {
    if (j == i) continue;
    if (!IsDigit(text[j])) return false;
    nonzero = nonzero || text[j] != '0';
  }
  if (i - integer_start > 1 && text[integer_start] == '0') return false;  // no leading zero
  return nonzero || integer_start == 0;
}

// "-"? d (separator digits)? "E" exponent, at most 15 significant digits.
bool IsGeneralForm(std::string_view text, char separator) {
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') ++i;
  if (i >= text.size() || !IsDigit(text[i]) || text[i] == '0') return false;
  ++i;
  int digits = 1;
  if (i < text.size() && text[i] == separator) {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (text[i - 1] == '0' || text[i - 1] == separator) return false;
  }
  if (i >= text.size() || text[i] != 'E' || digits > 15) return false;
  ++i;
  if (i >= text.size() || (text[i] == '0' && i + 1 != text.size())) return false;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

void CheckOne(payout::Working value, payout::FixedPattern pattern, char separator,
              std::string_view input) {
  const payout::NumberFormat format{separator};
  const std::string text = payout::FormatFixed(value, pattern, format);
  char room[payout::kMaxFixedText];
  payout::ShownDigits shown;
  const char* const end = payout::WriteFixed(room, value, pattern, format, shown);
  Check(std::string_view(room, static_cast<std::size_t>(end - room)) == text,
        "WriteFixed writes the text of FormatFixed", input);
  Check(
      text.find_first_not_of(std::string(payout::kFixedTextBytes) + separator) == std::string::npos,
      "the text holds no other bytes", text);
  std::string stepwise;
  payout::AppendFixedStepwise(stepwise, value, pattern, format);
  Check(text == stepwise, "the text is the rule's step by step", input);
#if PAYOUT_EXTENDED_X87
  Check(payout::x87::ControlWord() == payout::x87::kWorkingControlWord,
        "FormatFixed changes no setting", input);
#endif
  const bool special = text == "INF" || text == "-INF" || text == "NAN";
  const bool fixed = IsFixedForm(text, pattern.Decimals(), separator);
  Check(special || fixed || IsGeneralForm(text, separator), "the text has a known form", text);
  // The value the convert command takes from the digits just written is the text read again.
  if (payout::Working read; !special && payout::TryTextToNumber(text, format, read)) {
    Check(payout::ShownFixedValue(text, shown, pattern, format).SameBits(read),
          "the written digits give the value the text reads as", text);
  }
  if (!fixed) return;
  payout::Working back;
  Check(payout::TryTextToNumber(text, format, back), "a fixed-form text reads back", text);
  Check(payout::FormatFixed(back, pattern, format) == text, "the read-back value formats alike",
        text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  payout::InitFloatEnvironment();
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, data, 8);
  std::memcpy(&sign_exponent, data + 8, 2);
  const payout::Working value = payout::Extended::FromParts(significand, sign_exponent);
  const std::string_view input(reinterpret_cast<const char*>(data), 10);
  const char separator = size > 10 && (data[10] & 1) ? ',' : '.';
  // The form in integers is the unit's form, digit for digit.
  const payout::Extended& bits = value;
  if (bits.HasIntegerBit() && bits.BiasedExponent() != 0 &&
      bits.BiasedExponent() != payout::Extended::kMaxBiasedExponent) {
    const payout::Working magnitude = value.Magnitude();
    const payout::DecimalForm fast = payout::ToDecimalForm(magnitude);
    const payout::DecimalForm unit = payout::ToDecimalFormOnUnit(magnitude);
    Check(fast.digits == unit.digits && fast.exponent == unit.exponent,
          "the form in integers is the unit's", input);
  }
  CheckOne(value, payout::kRatePattern, separator, input);
  CheckOne(value, payout::kOddsPattern, separator, input);
#if PAYOUT_FUZZ_MODELS
  Check(payout::probe::TraceFormat(significand, sign_exponent, separator) ==
            payout_other::probe::TraceFormat(significand, sign_exponent, separator),
        "the software model and the unit write the value alike", input);
#endif
  return 0;
}

// TextToNumber over any bytes: a value or EConvertError quoting the text, and the caller's
// control word and no fault flag left behind either way.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "numtext/text_to_number.h"
#if PAYOUT_FUZZ_MODELS
#include "models_probe.h"
#endif

namespace {

using payout::fuzz::Check;

// Control words a caller may run under: the working one, the Linux default, and one with
// another precision and rounding, which TextToNumber must not use and must put back.
#if PAYOUT_EXTENDED_X87
constexpr std::uint16_t kCallerWords[] = {payout::x87::kWorkingControlWord, 0x037F, 0x0E7F};
#else
constexpr std::uint16_t kCallerWords[] = {0, 0, 0};  // the software model keeps no state
#endif

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal: blanks, a sign, digits with at most one separator, blanks; at most 19
// significant digits and 27 decimals. For these the value is the nearest extended value, which
// glibc's correctly rounded strtold gives as well.
bool IsPlainDecimal(std::string_view text, char separator, std::string& c_text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  c_text.clear();
  if (i < end && (text[i] == '+' || text[i] == '-')) c_text += text[i++];
  int significant = 0, decimals = 0, digits = 0;
  bool separator_seen = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c == separator && !separator_seen) {
      separator_seen = true;
      c_text += '.';
      continue;
    }
    if (!IsDigit(c)) return false;
    ++digits;
    if (significant > 0 || c != '0') ++significant;
    if (separator_seen) ++decimals;
    c_text += c;
  }
  if (digits == 0) return false;
  return significant <= 19 && decimals <= 27;
}

void CheckOne(std::string_view text, char separator, std::uint16_t caller_word) {
  const payout::NumberFormat format{separator};
#if PAYOUT_EXTENDED_X87
  payout::x87::LoadControlWord(caller_word);
  payout::FpFlags ignored = 0;
  payout::x87::Divide(payout::Extended::One(), payout::soft::FromInteger(3), ignored);
  payout::x87::LoadControlWord(caller_word);  // a caller's pending inexact flag, which must go too
#else
  static_cast<void>(caller_word);
#endif
  payout::Working value;
  bool accepted = false;
  try {
    value = payout::TextToNumber(text, format);
    accepted = true;
  } catch (const payout::EConvertError& error) {
    const std::string expected = "'" + std::string(text) + "' is not a valid floating point value";
    Check(error.Message() == expected, "the message quotes the text exactly", text);
  } catch (...) {
    Check(false, "EConvertError is the only error", text);
  }
#if PAYOUT_EXTENDED_X87
  Check(payout::x87::ControlWord() == caller_word, "the caller's control word is put back", text);
  // A value read in integers leaves the caller's silent flags alone; no path leaves a fault
  // flag, and a refusal leaves none at all.
  const std::uint16_t flags = payout::x87::StatusWord() & payout::kAllFlags;
  Check((flags & payout::kErrorFlags) == 0, "no fault flag is left", text);
  Check(accepted || flags == 0, "a refusal leaves no flag", text);
  payout::x87::LoadControlWord(payout::x87::kWorkingControlWord);
#endif

  payout::Working again;
  Check(payout::TryTextToNumber(text, format, again) == accepted,
        "TryTextToNumber agrees with TextToNumber", text);

  std::string c_text;
  if (IsPlainDecimal(text, separator, c_text)) {
    Check(accepted, "a plain decimal is a number", text);
    const long double expected = std::strtold(c_text.c_str(), nullptr);
    Check(std::memcmp(&value, &expected, 10) == 0, "a plain decimal is correctly rounded", text);
  }
#if PAYOUT_FUZZ_MODELS
  Check(
      payout::probe::TraceText(text, separator) == payout_other::probe::TraceText(text, separator),
      "the software model and the unit read the text alike", text);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  payout::InitFloatEnvironment();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::uint16_t caller_word = kCallerWords[size % 3];
  CheckOne(text, '.', caller_word);
  CheckOne(text, ',', caller_word);
  return 0;
}

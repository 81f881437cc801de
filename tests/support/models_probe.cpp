/*
 * Writes the core's results as text, one "label=result " entry per step. A step that throws a
 * payout Exception writes its class name and message in place of its result. TraceText parses a
 * text, then narrows it and formats it, stopping after a failed parse. TraceMatch runs the whole
 * compute-then-convert path as a single entry.
 */
#include "models_probe.h"

#include <cstdio>

#include "calc/payout.h"
#include "errors/errors.h"
#include "numtext/text_to_number.h"

namespace payout::probe {
namespace {

// Prints the sign-and-exponent field as four hex digits and the significand as sixteen, so two
// results compare bit for bit.
std::string HexOf(const Working& x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent(),
                static_cast<unsigned long long>(x.Significand()));
  return text;
}

// The trailing space is added even after an error, so entries stay apart. Exceptions other than
// payout's escape to the caller.
template <class Step>
void Record(std::string& out, const char* what, Step step) {
  out += what;
  out += '=';
  try {
    out += step();
  } catch (const Exception& error) {
    out += error.ClassName();
    out += ':';
    out += error.Message();
  }
  out += ' ';
}

std::string Formatted(const Working& x, NumberFormat format) {
  return FormatFixed(x, kRatePattern, format) + "|" + FormatFixed(x, kOddsPattern, format);
}

}  // namespace

std::string TraceText(std::string_view text, char separator) {
  const NumberFormat format{separator};
  std::string out;
  Working value;
  // Record swallows the parse error, so this flag is what keeps later steps from running on a
  // default Working value.
  bool accepted = false;
  Record(out, "value", [&] {
    value = TextToNumber(text, format);
    accepted = true;
    return HexOf(value);
  });
  if (!accepted) return out;
  // Narrowing and widening back shows the Odds rounding in the same hex form as the parsed value.
  Record(out, "odds", [&] { return HexOf(Widen(NarrowToOdds(value))); });
  Record(out, "fixed", [&] { return Formatted(value, format); });
  return out;
}

std::string TraceMatch(std::string_view win, std::string_view draw, std::string_view loss,
                       std::string_view target, char separator) {
  const NumberFormat format{separator};
  std::string out;
  // Any failing step replaces the whole match result with that single error, so nothing partial is
  // recorded.
  Record(out, "match", [&] {
    const Odds w = NarrowToOdds(TextToNumber(win, format));
    const Odds d = NarrowToOdds(TextToNumber(draw, format));
    const Odds l = NarrowToOdds(TextToNumber(loss, format));
    const Odds rate = PayoutRate(w, d, l);
    const std::string rate_text = FormatFixed(Widen(rate), kRatePattern, format);
    // The rate is formatted and read back, and ConvertOdds gets this reread value rather than the
    // exact rate, as if read from the rate's box.
    const Odds shown = NarrowToOdds(TextToNumber(rate_text, format));
    const Odds t = NarrowToOdds(TextToNumber(target, format));
    std::string result = HexOf(Widen(rate)) + " " + rate_text;
    for (const Odds o : {w, d, l}) {
      // Converts win, draw and loss in that order, each against the same target and shown rate.
      const Working converted = ConvertOdds(o, t, shown);
      result += " " + HexOf(converted) + " " + FormatFixed(converted, kOddsPattern, format);
    }
    return result;
  });
  return out;
}

std::string TraceFormat(unsigned long long significand, unsigned sign_exponent, char separator) {
  // Only the low 16 bits of sign_exponent reach the encoding.
  return Formatted(Extended::FromParts(significand, static_cast<std::uint16_t>(sign_exponent)),
                   NumberFormat{separator});
}

const char* Arithmetic() { return kArithmeticName; }

}  // namespace payout::probe

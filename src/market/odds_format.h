// The ways odds are written: decimal 2.25, fractional 5/4, American +125 / -150, Hong Kong 1.25,
// Malay 0.80 / -0.80, Indonesian 1.25 / -1.25.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "market/names.h"
#include "market/real.h"

namespace payout::market {

enum class OddsFormat { kDecimal, kFractional, kAmerican, kHongKong, kMalay, kIndonesian };
inline constexpr std::array<Named<OddsFormat>, 6> kOddsFormats = {
    {{OddsFormat::kDecimal, "decimal"},
     {OddsFormat::kFractional, "fractional"},
     {OddsFormat::kAmerican, "american"},
     {OddsFormat::kHongKong, "hongkong"},
     {OddsFormat::kMalay, "malay"},
     {OddsFormat::kIndonesian, "indonesian"}}};
static_assert(InValueOrder(kOddsFormats));
inline std::optional<OddsFormat> ParseOddsFormat(std::string_view name) noexcept {
  return ValueOf(kOddsFormats, name);
}
inline std::string_view OddsFormatName(OddsFormat format) noexcept {
  return NameOf(kOddsFormats, format);
}

// Reads a text in `format` as decimal odds above 1. Numbers are plain: an optional sign, digits
// and at most one `separator`, no blanks; decimal odds may end in an exponent, as the general
// form writes them ("1E100", "4.33680868994202E81"). Throws InputError naming the text for a
// malformed text or a value out of the format's range:
//   decimal > 1; fractional a/b with a, b > 0; American >= +100 (sign optional) or <= -100;
//   Hong Kong > 0; Malay in (0, 1] or [-1, 0); Indonesian >= 1 or <= -1.
//   ReadOdds("5/4", kFractional) -> 2.25; ReadOdds("-150", kAmerican) -> 1.6666...
Real ReadOdds(std::string_view text, OddsFormat format, char separator = '.');

// The decimal odds of a figure `x` of a format other than fractional, with ReadOdds's ranges;
// false (nothing written) for a figure out of its format's range or not finite.
//   OddsOfFigure(-150, kAmerican, odds) -> 1.6666...; OddsOfFigure(0.5, kDecimal, odds) -> false.
bool OddsOfFigure(Real x, OddsFormat format, Real& odds) noexcept;

// The figure of decimal odds in a format other than fractional, as FormatOdds writes it before
// rounding: American +100(o - 1) from 2 on, else -100/(o - 1); Hong Kong o - 1; Malay o - 1 up
// to 2, else -1/(o - 1); Indonesian o - 1 from 2 on, else -1/(o - 1). NaN for odds not above 1.
//   FigureOfOdds(2.25, kAmerican) -> 125; FigureOfOdds(1.8, kMalay) -> 0.8.
Real FigureOfOdds(Real odds, OddsFormat format) noexcept;

// Whether a number may end in an exponent: "E" or "e", an optional sign and at least one digit.
enum class Exponent { kRefused, kAllowed };

// Reads a plain number (as above, sign allowed); false for anything else, a value beyond the
// range of Real included.
//   ReadPlainNumber("2,10", ',', v) -> 2.1; ReadPlainNumber("1E100", '.', v) -> false;
//   ReadPlainNumber("1E100", '.', v, Exponent::kAllowed) -> 1e100.
bool ReadPlainNumber(std::string_view text, char separator, Real& value,
                     Exponent exponent = Exponent::kRefused) noexcept;

// Decimal odds in `format`, or why the format has no form for them.
struct WrittenOdds {
  std::string text;     // empty when the format cannot hold the odds
  std::string problem;  // "odds 1e+19 cannot be written as fractional: above 10^15/1"
  bool Ok() const noexcept { return problem.empty(); }
};

// Writes decimal odds in `format`. Decimal, Hong Kong, Malay and Indonesian with `decimals`
// decimals; American with up to two decimals and its sign ("+125", "-110.5"); fractional as the
// nearest fraction with a denominator up to 1000, in lowest terms ("207/200" for 2.035).
// A figure that would round to zero gets more decimals, up to its first significant digit
// (Malay of 2317.5 at 3 decimals: "-0.0004"), and the general form below 10^-15; a figure of
// 10^15 and more is written in the general form ("1E100"; see FormatGeneral), so that a cell
// always shows the sign and the size of the price.
// Fails (a problem, no text) for odds that are not finite or not above 1, and for fractional
// odds whose net return is above 10^15 or nearer 0 than 1/1000.
WrittenOdds FormatOdds(Real odds, OddsFormat format, int decimals, char separator = '.');

// FormatOdds into `text` and `problem`, whose room is reused: a caller that writes odds after odds
// allocates nothing for them. True when the odds are written (`problem` empty).
bool FormatOddsInto(const Real& odds, OddsFormat format, int decimals, char separator,
                    std::string& text, std::string& problem);

// FormatOdds's text; throws InputError with its problem.
//   WriteOdds(2.25, kFractional, 3) -> "5/4"; WriteOdds(1e19, kFractional, 3) throws.
std::string WriteOdds(Real odds, OddsFormat format, int decimals, char separator = '.');

// The general form: the value rounded to 15 significant digits (ties to even), trailing zeros
// dropped, "E" and the decimal exponent without "+" or leading zeros.
//   FormatGeneral(1e100) -> "1E100"; FormatGeneral(-1.5e-20, ',') -> "-1,5E-20";
//   FormatGeneral(103066673686409915.594) -> "1.0306667368641E17".
std::string FormatGeneral(Real value, char separator = '.');

// A value with fixed decimals and the given separator ("%.*Lf"), "-0" shown as "0"; every
// digit of any finite value.
std::string FormatDecimals(Real value, int decimals, char separator = '.');
// FormatDecimals's text appended to `out`. The value is taken where it is held: a long double
// passed by value is stored anew for the call, and reading its fields as integers then waits
// for that store.
void AppendDecimals(std::string& out, const Real& value, int decimals, char separator = '.');

}  // namespace payout::market

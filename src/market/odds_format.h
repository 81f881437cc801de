// The ways odds are written: decimal 2.25, fractional 5/4, American +125 / -150, Hong Kong 1.25,
// Malay 0.80 / -0.80, Indonesian 1.25 / -1.25.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "market/real.h"

namespace payout::market {

enum class OddsFormat { kDecimal, kFractional, kAmerican, kHongKong, kMalay, kIndonesian };

// "decimal", "fractional", "american", "hongkong", "malay", "indonesian".
std::optional<OddsFormat> ParseOddsFormat(std::string_view name) noexcept;
std::string_view OddsFormatName(OddsFormat format) noexcept;

// Reads a text in `format` as decimal odds above 1. Numbers are plain: an optional sign, digits
// and at most one `separator`; no exponent, no blanks. Throws InputError naming the text for a
// malformed text or a value out of the format's range:
//   decimal > 1; fractional a/b with a, b > 0; American >= +100 (sign optional) or <= -100;
//   Hong Kong > 0; Malay in (0, 1] or [-1, 0); Indonesian >= 1 or <= -1.
//   ReadOdds("5/4", kFractional) -> 2.25; ReadOdds("-150", kAmerican) -> 1.6666...
Real ReadOdds(std::string_view text, OddsFormat format, char separator = '.');

// Reads a plain number (as above, sign allowed); false for anything else.
bool ReadPlainNumber(std::string_view text, char separator, Real& value) noexcept;

// Writes decimal odds in `format`. Decimal, Hong Kong, Malay and Indonesian with `decimals`
// decimals; American with up to two decimals and its sign ("+125", "-110.5"); fractional as the
// nearest fraction with a denominator up to 1000, in lowest terms ("207/200" for 2.035).
// Throws InputError for odds that are not finite or not above 1, and for fractional odds whose
// net return is above 10^15 or nearer 0 than 1/1000.
std::string WriteOdds(Real odds, OddsFormat format, int decimals, char separator = '.');

// A value with fixed decimals and the given separator ("%.*Lf"), "-0" shown as "0"; every
// digit of any finite value.
std::string FormatDecimals(Real value, int decimals, char separator = '.');

}  // namespace payout::market

// Markets read from the texts people type ([NAME=]ODDS items, a target payout), and the texts
// of a market's tables that are not odds: outcome labels, parameters.
// payoutcalc and the market page both read and write through these, so that the two take the
// same texts and show the same cells.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "market/margin.h"
#include "market/market.h"
#include "market/odds_format.h"
#include "market/real.h"

namespace payout::market {

// One market from NAME=ODDS or ODDS items, the odds in `format`; a name is everything before
// the first '=', taken as it is. Names are kept only when some item has one. Throws InputError:
// "outcome 2: decimal odds 'abc' are not a number", or Validate's message.
Market ReadMarket(std::span<const std::string_view> items, OddsFormat format, int winners,
                  char separator = '.');

// A target payout rate: a plain number above 0. Throws InputError naming the text.
Real ReadTarget(std::string_view text, char separator = '.');

// The outcome's name, or its number from 1 when it has none.
std::string OutcomeName(const Market& market, std::size_t i);

// `digits` significant digits, as %.*Lg writes them, with `separator` for the point.
std::string FormatSignificant(Real value, int digits, char separator = '.');

// A method's parameter as the tables show it ("λ 1.08017"), or "undefined".
std::string ParameterText(const MethodResult& result, Method method, char separator = '.');

}  // namespace payout::market

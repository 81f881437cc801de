/*
 * Turns typed items and targets into checked values, and formats the text cells of a market's
 * tables. ReadMarket splits each item at its first '=', parses the odds through ReadOdds, adds the
 * outcome number to any error, and finally runs Validate.
 */
#include "market/market_text.h"

#include <cstdio>

namespace payout::market {

Market ReadMarket(std::span<const std::string_view> items, OddsFormat format, int winners,
                  char separator) {
  Market m;
  m.winners = winners;
  bool named = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string_view item = items[i];
    std::string name;
    // Only the first '=' splits, so any later '=' goes to ReadOdds as part of the odds text.
    if (const auto eq = item.find('='); eq != std::string_view::npos) {
      name = std::string(item.substr(0, eq));
      item = item.substr(eq + 1);
      named = true;
    }
    // An empty name is still pushed so names stay aligned with odds. With "A=2.1" and "3.2",
    // OutcomeName shows "2" for the second outcome.
    m.names.push_back(name);
    try {
      m.odds.push_back(ReadOdds(item, format, separator));
    } catch (const InputError& error) {
      // Message() is used instead of what() so the inner message is kept whole.
      throw InputError("outcome " + std::to_string(i + 1) + ": " + error.Message());
    }
  }
  if (!named) m.names.clear();
  Validate(m);
  return m;
}

Real ReadTarget(std::string_view text, char separator) {
  Real target = 0.0L;
  // The negated test also rejects NaN.
  if (!ReadPlainNumber(text, separator, target) || !(target > 0.0L)) {
    throw InputError("target payout '" + std::string(text) + "' is not a number above 0");
  }
  return target;
}

std::string OutcomeName(const Market& m, std::size_t i) {
  return m.names.empty() || m.names[i].empty() ? std::to_string(i + 1) : m.names[i];
}

std::string FormatSignificant(Real value, int digits, char separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", digits, value);
  std::string out = text;
  if (separator != '.') {
    // %Lg writes at most one point, so replacing the first '.' is enough.
    if (const auto p = out.find('.'); p != std::string::npos) out[p] = separator;
  }
  return out;
}

std::string ParameterText(const MethodResult& r, Method method, char separator) {
  // An undefined result carries a NaN parameter, so a word is shown in its place.
  if (r.status == Status::kUndefined) return "undefined";
  return std::string(MethodRowOf(method).parameter_symbol) + " " +
         FormatSignificant(r.parameter, 6, separator);
}

}  // namespace payout::market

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
    if (const auto eq = item.find('='); eq != std::string_view::npos) {
      name = std::string(item.substr(0, eq));
      item = item.substr(eq + 1);
      named = true;
    }
    m.names.push_back(name);
    try {
      m.odds.push_back(ReadOdds(item, format, separator));
    } catch (const InputError& error) {
      throw InputError("outcome " + std::to_string(i + 1) + ": " + error.Message());
    }
  }
  if (!named) m.names.clear();
  Validate(m);
  return m;
}

Real ReadTarget(std::string_view text, char separator) {
  Real target = 0.0L;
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
    if (const auto p = out.find('.'); p != std::string::npos) out[p] = separator;
  }
  return out;
}

std::string ParameterText(const MethodResult& r, Method method, char separator) {
  if (r.status == Status::kUndefined) return "undefined";
  return std::string(ParameterSymbol(method)) + " " + FormatSignificant(r.parameter, 6, separator);
}

std::string RuleText(Method method, int winners) {
  const bool one = winners == 1;
  switch (method) {
    case Method::kMultiplicative:
      return one ? "pᵢ = πᵢ / Σ" : "pᵢ = πᵢ · k / Σ";
    case Method::kAdditive:
      return std::string(one ? "pᵢ = πᵢ − (Σ − 1) / n" : "pᵢ = πᵢ − (Σ − k) / n") +
             ";\nthe same rule as margin weights proportional to the odds, oᵢ* = n·oᵢ / (n − "
             "M·oᵢ)" +
             (one ? " with M = Σ − 1" : " with M = Σ − k");
    case Method::kPower:
      return one ? "pᵢ = πᵢ^λ, λ solved for Σpᵢ = 1" : "pᵢ = πᵢ^λ, λ solved for Σpᵢ = k";
    case Method::kShin:
      return "pᵢ = (√(z² + 4(1 − z)·πᵢ²/Σ) − z) / (2(1 − z)), z solved for Σpᵢ = 1";
    case Method::kOddsRatio:
      return std::string("pᵢ = πᵢ / (c + πᵢ − c·πᵢ), c solved for Σpᵢ = ") + (one ? "1" : "k") +
             ";\nthe same as moving every logit ln(πᵢ/(1 − πᵢ)) down by ln c";
    case Method::kStandardError:
      return one ? "pᵢ = πᵢ − s·√(1 − πᵢ), s = (Σ − 1) / Σⱼ√(1 − πⱼ)"
                 : "pᵢ = πᵢ − s·√(1 − πᵢ), s = (Σ − k) / Σⱼ√(1 − πⱼ)";
  }
  return "";
}

}  // namespace payout::market

#include "market/reprice.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace payout::market {

namespace {

std::string Significant(Real value, char separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6Lg", value);
  std::string out = text;
  if (const auto p = out.find('.'); p != std::string::npos) out[p] = separator;
  return out;
}

}  // namespace

Real PayoutOfOdds(std::span<const Real> odds, int winners) noexcept {
  Real sum = 0.0L;
  for (const Real o : odds) sum += 1.0L / o;
  return winners / sum;
}

RepricedMarket RepriceAtTarget(const Market& m, Real target, const RepriceRequest& request) {
  RepricedMarket r;
  if (request.with_fair) {
    const std::vector<Real> implied = ImpliedProbabilities(m.odds);
    r.fair.resize(m.odds.size());
    r.fair_result = RemoveMargin(request.method, implied, m.winners, r.fair);
  }
  r.odds.resize(m.odds.size());
  r.result = Reprice(request.method, m.odds, m.winners, target, r.odds);
  const std::string method(MethodName(request.method));
  if (!r.result.Ok()) {
    throw InputError(method + " " + std::string(StatusName(r.result.status)) + ": " +
                     std::string(r.result.reason));
  }
  for (std::size_t i = 0; i < r.odds.size(); ++i) {
    if (!(r.odds[i] > 1.0L) || !std::isfinite(r.odds[i])) {
      const std::string label =
          m.names.empty() || m.names[i].empty() ? std::to_string(i + 1) : m.names[i];
      throw InputError("outcome " + label + ": " + method + " gives odds " +
                       Significant(r.odds[i], request.separator) + " at payout " +
                       Significant(target, request.separator) + ", not above 1");
    }
  }
  r.payout = PayoutOfOdds(r.odds, m.winners);
  if (request.grid) {
    r.rounded = RoundToGrid(r.odds, m.winners, target, *request.grid, request.mode);
  }
  return r;
}

}  // namespace payout::market

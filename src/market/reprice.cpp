#include "market/reprice.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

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

const RepricedMarket* RepriceAtTarget(const Market& m, Real target, const RepriceRequest& request,
                                      RepriceWorkspace& workspace, std::string& refusal) {
  RepricedMarket& r = workspace.result;
  if (request.with_fair) {
    workspace.implied.resize(m.odds.size());
    ImpliedProbabilities(m.odds, workspace.implied);
    r.fair.resize(m.odds.size());
    r.fair_result = RemoveMargin(request.method, workspace.implied, m.winners, r.fair);
  } else {
    r.fair.clear();
    r.fair_result = MethodResult();
  }
  r.odds.resize(m.odds.size());
  r.result = Reprice(request.method, m.odds, m.winners, target, r.odds, request.parameter);
  if (!r.result.Ok()) {
    refusal = Refusal(request.method, r.result);
    return nullptr;
  }
  for (std::size_t i = 0; i < r.odds.size(); ++i) {
    if (!(r.odds[i] > 1.0L) || !std::isfinite(r.odds[i])) {
      const std::string method(MethodName(request.method));
      const std::string label =
          m.names.empty() || m.names[i].empty() ? std::to_string(i + 1) : m.names[i];
      refusal = "outcome " + label + ": " + method + " gives odds " +
                Significant(r.odds[i], request.separator) + " at payout " +
                Significant(target, request.separator) + ", not above 1";
      return nullptr;
    }
  }
  r.payout = PayoutOfOdds(r.odds, m.winners);
  if (request.grid) {
    if (!r.rounded) r.rounded.emplace();
    RoundToGrid(r.odds, m.winners, target, *request.grid, request.mode, workspace.rounding,
                *r.rounded);
  } else {
    r.rounded.reset();
  }
  return &r;
}

const RepricedMarket& RepriceAtTarget(const Market& m, Real target, const RepriceRequest& request,
                                      RepriceWorkspace& workspace) {
  std::string refusal;
  const RepricedMarket* r = RepriceAtTarget(m, target, request, workspace, refusal);
  if (r == nullptr) throw InputError(std::move(refusal));
  return *r;
}

RepricedMarket RepriceAtTarget(const Market& m, Real target, const RepriceRequest& request) {
  RepriceWorkspace workspace;
  RepriceAtTarget(m, target, request, workspace);
  return std::move(workspace.result);
}

}  // namespace payout::market

/*
 * Reprices one market to a target payout. The overload that takes a refusal string does the work
 * in the caller's RepriceWorkspace: it may compute fair probabilities, then either takes the power
 * shortcut for odds that are only shown or runs Reprice. It checks each resulting odds, computes
 * the payout and may round to the grid. A refusal comes back as nullptr with a message in the
 * caller's string. The throwing overload turns that into InputError, and the value overload uses a
 * fresh workspace and moves its result out.
 */
#include "market/reprice.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace payout::market {

namespace {

// `value` with six significant digits, the point written as `separator`, appended to `out`.
void AppendSignificant(std::string& out, Real value, char separator) {
  char text[64];
  // %.6Lg drops trailing zeros and switches to an exponent for large or small values: 0.95 is
  // written "0.95", and 1234567 is written "1.23457e+06".
  const int size = std::snprintf(text, sizeof text, "%.6Lg", value);
  const std::size_t start = out.size();
  out.append(text, static_cast<std::size_t>(size));
  // The search starts where this text began, so any text already in `out` keeps its points.
  if (const auto p = out.find('.', start); p != std::string::npos) out[p] = separator;
}

}  // namespace

Real PayoutOfOdds(std::span<const Real> odds, int winners) noexcept {
  Real sum = 0.0L;
  // Each 1/o is an implied probability: odds 2 and 2 with one winner sum to 1, which gives a
  // payout of 1.
  for (const Real o : odds) sum += 1.0L / o;
  return winners / sum;
}

const RepricedMarket* RepriceAtTarget(const Market& m, Real target, const RepriceRequest& request,
                                      RepriceWorkspace& workspace, std::string& refusal) {
  RepricedMarket& r = workspace.result;
  // When fair values are not asked for, they are emptied and fair_result is reset, so a reused
  // workspace keeps nothing from an earlier market.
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
  // The shortcut is taken only when no grid, fair values or parameter need the method's exact
  // values. If PowerOddsForShowing returns false, the general path below runs.
  if (request.shown_decimals >= 0 && request.method == Method::kPower && !request.grid &&
      !request.with_fair && request.parameter == Parameter::kLeftOut &&
      PowerOddsForShowing(m.odds, m.winners, target, request.shown_decimals, r.odds, r.payout)) {
    r.result = MethodResult();
    r.result.status = Status::kConverged;
    // The shortcut needs no grid, so no rounding is returned from an earlier market.
    r.rounded.reset();
    return &r;
  }
  r.result = Reprice(request.method, m.odds, m.winners, target, r.odds, request.parameter);
  if (!r.result.Ok()) {
    refusal = Refusal(request.method, r.result);
    return nullptr;
  }
  for (std::size_t i = 0; i < r.odds.size(); ++i) {
    // !(x > 1) also rejects NaN, and isfinite rejects infinite odds.
    if (!(r.odds[i] > 1.0L) || !std::isfinite(r.odds[i])) {
      // Appended piece by piece into the caller's string: a batch may refuse many markets.
      refusal = "outcome ";
      // The label is the outcome's name, or its 1-based position when names are absent or empty:
      // an unnamed third outcome is "outcome 3".
      if (m.names.empty() || m.names[i].empty()) {
        refusal += std::to_string(i + 1);
      } else {
        refusal += m.names[i];
      }
      refusal += ": ";
      refusal += MethodName(request.method);
      refusal += " gives odds ";
      AppendSignificant(refusal, r.odds[i], request.separator);
      refusal += " at payout ";
      // A batch refuses its markets at one target: its text is made once.
      if (!(workspace.target_text_of == target) ||
          workspace.target_text_separator != request.separator) {
        workspace.target_text.clear();
        AppendSignificant(workspace.target_text, target, request.separator);
        workspace.target_text_of = target;
        workspace.target_text_separator = request.separator;
      }
      refusal += workspace.target_text;
      refusal += ", not above 1";
      return nullptr;
    }
  }
  // The payout is computed only after every odds has passed the check above.
  r.payout = PayoutOfOdds(r.odds, m.winners);
  if (request.grid) {
    // The optional keeps its vectors' room from market to market. It is reset when there is no
    // grid, so a stale rounding is never returned.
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
  // Moving the result hands over its vectors without copying them.
  return std::move(workspace.result);
}

}  // namespace payout::market

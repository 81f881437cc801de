// A market at a target payout by one method, checked for odds that can be posted, and
// optionally rounded to a grid: what reprice shows and market-batch writes for each record.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/rounding.h"

namespace payout::market {

struct RepriceRequest {
  Method method = Method::kMultiplicative;
  std::optional<Grid> grid;  // none: the odds as the method gives them
  RoundingMode mode = RoundingMode::kNearest;
  // The fair probabilities are only for showing: a batch leaves them out.
  bool with_fair = false;
  char separator = '.';  // for the numbers in error messages
  // Only for showing too: the method's parameter at the target (result.parameter).
  Parameter parameter = Parameter::kComputed;
  // 0 or more: the odds are only shown with this many decimals, and the payouts with 6 (a
  // batch's cells). A method may then give odds that are not its values in Real but surely
  // round to the same digits, where that is cheaper (power, without a grid or the parameter).
  int shown_decimals = -1;
};

struct RepricedMarket {
  MethodResult fair_result;  // set when with_fair
  std::vector<Real> fair;    // set when with_fair
  MethodResult result;
  std::vector<Real> odds;  // at the target, before any rounding
  Real payout = 0.0L;      // the payout those odds give
  std::optional<RoundedMarket> rounded;
};

// Throws InputError when the method does not apply, does not converge, or gives odds that are
// not above 1: there is then nothing to post.
RepricedMarket RepriceAtTarget(const Market& market, Real target, const RepriceRequest& request);

// The room RepriceAtTarget works in, kept by a caller that reprices market after market (a
// batch, one on each thread): the overload below reuses its vectors, and so allocates nothing
// once the markets stop growing.
struct RepriceWorkspace {
  RepricedMarket result;
  std::vector<Real> implied;
  RoundingWorkspace rounding;
  // The target as refusals write it, and the target and separator it was written for.
  std::string target_text;
  Real target_text_of = std::numeric_limits<Real>::quiet_NaN();
  char target_text_separator = '.';
};
// RepriceAtTarget into `workspace.result`, which it returns: the same values, bit for bit, and
// the same InputErrors (after one, the workspace holds nothing of use).
const RepricedMarket& RepriceAtTarget(const Market& market, Real target,
                                      const RepriceRequest& request, RepriceWorkspace& workspace);

// The same, for a batch, where markets the method refuses are common and an exception each
// would cost more than the market: a refusal (the method does not apply, does not converge, or
// gives odds not above 1) returns nullptr with RepriceAtTarget's message in `refusal`. Other
// InputErrors (a target no odds reach, odds with no price on the grid) are still thrown.
const RepricedMarket* RepriceAtTarget(const Market& market, Real target,
                                      const RepriceRequest& request, RepriceWorkspace& workspace,
                                      std::string& refusal);

// The payout of decimal odds: winners / the sum of 1/oᵢ, summed in order.
Real PayoutOfOdds(std::span<const Real> odds, int winners) noexcept;

}  // namespace payout::market

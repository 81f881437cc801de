/*
 * Checks a typed market against the library's rules and derives what the margin code starts from:
 * implied probabilities 1/o, the booksum measures, and the stakes that lock in a sure gain.
 * Validate is the gate. The other functions do no checking of their own, and Measure divides by
 * the booksum, so an empty span would give a division by zero.
 */
#include "market/market.h"

#include <cmath>
#include <cstdio>

namespace payout::market {

namespace {

// %.10Lg shows up to ten significant digits, so a bad odds value appears in the message close to
// how it was given.
std::string Shown(Real value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10Lg", value);
  return text;
}

}  // namespace

void Validate(const Market& market) {
  const std::size_t n = market.odds.size();
  if (n < 2) {
    throw InputError("a market needs at least two outcomes, got " + std::to_string(n));
  }
  // An empty names list means an unnamed market and is allowed.
  if (!market.names.empty() && market.names.size() != n) {
    throw InputError(std::to_string(market.names.size()) + " names for " + std::to_string(n) +
                     " outcomes");
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Real o = market.odds[i];
    // Written as a negated test so that NaN fails it too.
    if (!(o > 1.0L) || !std::isfinite(o)) {
      throw InputError("odds " + Shown(o) + " of outcome " + std::to_string(i + 1) +
                       " is not a finite number above 1");
    }
  }
  // The winners < 1 test runs first, so a negative count is rejected before the cast could turn it
  // into a huge size_t.
  if (market.winners < 1 || static_cast<std::size_t>(market.winners) >= n) {
    throw InputError("winners " + std::to_string(market.winners) + " is not between 1 and " +
                     std::to_string(n - 1));
  }
}

void ImpliedProbabilities(std::span<const Real> odds, std::span<Real> implied) {
  // `implied` must hold at least as many values as `odds`; nothing here checks this.
  for (std::size_t i = 0; i < odds.size(); ++i) implied[i] = 1.0L / odds[i];
}

std::vector<Real> ImpliedProbabilities(std::span<const Real> odds) {
  std::vector<Real> implied(odds.size());
  ImpliedProbabilities(odds, implied);
  return implied;
}

Measures Measure(std::span<const Real> implied, int winners) noexcept {
  Real booksum = 0.0L;
  for (const Real pi : implied) booksum += pi;
  const Real k = winners;
  // Fields follow the struct's order: booksum, payout k/S, overround S/k - 1, hold 1 - k/S. For
  // example, k = 2 with odds 1.5 1.5 1.5 gives S = 2, payout 1, overround 0 and hold 0.
  return {booksum, k / booksum, booksum / k - 1.0L, 1.0L - k / booksum};
}

bool HasSureGain(const Measures& measures, int winners) noexcept {
  // The test is strict, so a booksum exactly equal to k is no sure gain.
  return measures.booksum < static_cast<Real>(winners);
}

SureGain LockInGain(std::span<const Real> implied, int winners) {
  SureGain gain{std::vector<Real>(implied.begin(), implied.end()), 0.0L, 0.0L};
  for (const Real pi : implied) gain.total_stake += pi;
  // k - S is computed whatever its sign, so a market without a sure gain yields a gain <= 0.
  gain.gain = static_cast<Real>(winners) - gain.total_stake;
  return gain;
}

}  // namespace payout::market

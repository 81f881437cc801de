// Seeded random markets for the property tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "market/market.h"

namespace payout::market::testing {

struct RandomMarket {
  std::vector<Real> odds;
  int winners;
  std::string Describe() const {
    std::string text = "winners " + std::to_string(winners) + ", odds";
    for (const Real o : odds) text += " " + std::to_string(static_cast<double>(o));
    return text;
  }
};

// n outcomes with fair probabilities from a Dirichlet-like draw, scaled to `winners`, marked up
// by a booksum factor in [low, high] and turned into odds; skewed draws give longshots.
inline RandomMarket MakeMarket(std::mt19937_64& random, std::size_t n, int winners, Real low_margin,
                               Real high_margin) {
  std::gamma_distribution<double> weight(0.7, 1.0);
  std::uniform_real_distribution<double> margin(static_cast<double>(low_margin),
                                                static_cast<double>(high_margin));
  for (;;) {
    std::vector<Real> w(n);
    Real total = 0.0L;
    for (Real& x : w) total += (x = weight(random) + 1e-3);
    const Real markup = 1.0L + margin(random);
    RandomMarket m{{}, winners};
    bool ok = true;
    for (const Real x : w) {
      const Real implied = x / total * winners * markup;
      ok = ok && implied < 0.995L && implied > 1e-4L;
      m.odds.push_back(1.0L / implied);
    }
    if (ok) return m;
  }
}

}  // namespace payout::market::testing

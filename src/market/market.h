// A market: the decimal odds of n >= 2 outcomes of which `winners` win, and its three measures.
//
// Everything here is ordinary floating-point arithmetic in Real (market/real.h: the x87 format
// on x86-64, binary128 elsewhere); nothing is bound to the window's x87 digit rules.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "market/real.h"

namespace payout::market {

// A value the library cannot work with: its message names the value ("odds '1.00' of outcome 2
// is not above 1").
// Its message may hold any byte, NUL included: read it whole with Message(), not what().
class InputError : public std::invalid_argument {
 public:
  explicit InputError(std::string message)
      : std::invalid_argument(message), message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

struct Market {
  std::vector<Real> odds;          // decimal odds, each > 1
  std::vector<std::string> names;  // empty, or one name per outcome
  int winners = 1;                 // how many outcomes win: 1 <= winners < n
};

// Throws InputError unless the market has at least two outcomes, finite odds above 1, names
// matching the odds in number, and 1 <= winners < n.
void Validate(const Market& market);

// The implied probability of every outcome, 1/o.
void ImpliedProbabilities(std::span<const Real> odds, std::span<Real> implied);
std::vector<Real> ImpliedProbabilities(std::span<const Real> odds);

// The measures of a market with booksum S = sum of 1/o and k winners. For k = 1:
//   payout rate 1/S, overround S - 1, hold 1 - 1/S.
// With k winners a unit bet on every outcome in proportion to 1/o returns k, so the payout rate
// is k/S, the overround S/k - 1 and the hold 1 - k/S.
//   odds 2.10 3.20 3.40 -> booksum 1.0827983, payout 0.9235246, overround 0.0827983.
struct Measures {
  Real booksum;
  Real payout;
  Real overround;
  Real hold;
};
Measures Measure(std::span<const Real> implied, int winners) noexcept;

// Booksum below the number of winners (payout above 1): staking 1/o on every outcome returns
// one unit per winner whatever happens, for a total stake of S, a sure gain of k - S.
struct SureGain {
  std::vector<Real> stakes;  // per unit returned by each winner: 1/o
  Real total_stake;          // S
  Real gain;                 // k - S, > 0
};
bool HasSureGain(const Measures& measures, int winners) noexcept;
SureGain LockInGain(std::span<const Real> implied, int winners);

}  // namespace payout::market

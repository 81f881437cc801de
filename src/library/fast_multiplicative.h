// The multiplicative method over decimal odds held as doubles, computed in doubles with more
// than double's precision (double-double; for two and three outcomes, exact products of 26-bit
// halves with one correction): each probability is the value the library computes in Real
// (market::RemoveMargin: 1/o in order, their sum, then pᵢ = πᵢ·k / Σ, each step rounded to Real)
// correctly rounded to double, without computing in Real, which is software binary128 on
// WebAssembly.
#pragma once

#include <cstddef>
#include <span>

namespace payout::library {

// Writes the n probabilities of one market (odds[0..n), each a finite value above 1) into
// `out`. The double-double value lies within 2^-96 of the exact one, and the Real value within
// (n + 5) Real rounding units of it; a probability is written only when no rounding boundary of
// double lies within both bounds of the double-double value, so it is the Real value rounded.
// Returns false (with `out` holding nothing of use) when it cannot vouch for every probability
// that way, or for a market outside its range (n < 2, winners not in [1, n), odds not in
// (1, 2^50]): the caller then answers the market the long way.
//   2.10 3.20 3.40, one winner -> 0.43977364591754244, 0.28860145513338723, 0.27162489894907033
bool MultiplicativeInDoubles(std::span<const double> odds, int winners,
                             std::span<double> out) noexcept;

// The same over many markets of `outcomes` odds each, one after the other in `odds`, with the
// same guarantee; markets of two outcomes (one winner) and of three (one or two winners) take a
// shorter way, one division a market, its values within 2^-70 of the exact ones. Stops at
// the first market it cannot vouch for and returns its index (`out` holding nothing of use for
// it), or the number of markets when it answered them all.
std::size_t MultiplicativeMarketsInDoubles(std::span<const double> odds, std::size_t outcomes,
                                           int winners, std::span<double> out) noexcept;

}  // namespace payout::library

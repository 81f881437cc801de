// One match over a box set, compute then convert at the default target, built once with each
// arithmetic (the second copy in namespace payout_other), so one run times both.
#pragma once

#include <string>
#include <vector>

namespace payout::bench {
// Runs the matches of texts[0..2], texts[3..5], ... `rounds` times; returns a digest of the
// boxes so that nothing is optimised away.
std::size_t RunMatches(const std::vector<std::string>& texts, std::size_t rounds);
}  // namespace payout::bench

namespace payout_other::bench {
std::size_t RunMatches(const std::vector<std::string>& texts, std::size_t rounds);
}  // namespace payout_other::bench

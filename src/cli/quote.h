// quote's work, shared by `quote` and each record of `batch`.
#pragma once

#include <string_view>

#include "rules/box_set.h"
#include "rules/commands.h"

namespace payout::cli {

// Compute over the three odds on a fresh box set, then convert at `target`. Returns the box
// that compute refused, if any; throws what the commands throw.
ComputeOutcome RunQuote(TextBoxSet& boxes, std::string_view win, std::string_view draw,
                        std::string_view loss, std::string_view target);

}  // namespace payout::cli

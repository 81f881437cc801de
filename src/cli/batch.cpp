// batch: CSV in, one quote per record out.
#include "cli/cli.h"

namespace payout::cli {

std::span<const Subcommand> BatchSubcommands() { return {}; }

}  // namespace payout::cli

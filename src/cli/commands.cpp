/*
 * Lists every command, in the overview's order, as a static array of pointers to each command's
 * definition.
 */
#include "cli/commands.h"

namespace payout::cli {

std::span<const Subcommand* const> Commands() noexcept {
  static constexpr const Subcommand* kAll[] = {
      &kRateCommand,   &kConvertCommand, &kQuoteCommand,       &kBatchCommand,
      &kMarketCommand, &kRepriceCommand, &kMarketBatchCommand,
  };
  return kAll;
}

}  // namespace payout::cli

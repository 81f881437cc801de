// Every command of payoutcalc, each defined in a file of its name (market-batch in
// market_batch_command.cpp), and the options before the command word.
#pragma once

#include <span>

#include "cli/cli.h"
#include "options/table.h"

namespace payout::cli {

extern const Subcommand kRateCommand;
extern const Subcommand kConvertCommand;
extern const Subcommand kQuoteCommand;
extern const Subcommand kBatchCommand;
extern const Subcommand kMarketCommand;
extern const Subcommand kRepriceCommand;
extern const Subcommand kMarketBatchCommand;

// In the order of the overview's list.
std::span<const Subcommand* const> Commands() noexcept;

// The options before the command word.
inline constexpr unsigned kGlobalOptions =
    options::kSeparator | options::kDelimiter | options::kHelp | options::kVersion;

}  // namespace payout::cli

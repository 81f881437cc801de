// Every command of payoutcalc, each defined in a file of its name (market-batch in
// market_batch_command.cpp), and the options before the command word.
#pragma once

#include <span>

#include "cli/cli.h"
#include "options/command_line.h"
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

// How each part reads its options.
// Before the command word: no "--name=value", no "--", and "-x" is refused as an option.
inline constexpr options::Grammar kGlobalGrammar{
    .single_dash = true, .double_dash_ends = false, .inline_values = false};
// batch: --jobs among the paths, --help only first; "-x" is an option, "-" standard input.
inline constexpr options::Grammar kBatchGrammar{.single_dash = true, .help_first_only = true};
// The market commands: options start with "--", so that -150 (American odds) is an argument;
// --help anywhere, even with a value.
inline constexpr options::Grammar kMarketGrammar{};

}  // namespace payout::cli

// What market, reprice and market-batch share: the frame that parses their options and reports
// errors, the reading of markets, and the JSON members of their reports.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "market/margin.h"
#include "market/market.h"
#include "market/odds_format.h"
#include "market/report.h"
#include "market/reprice.h"
#include "market/rounding.h"
#include "options/command_line.h"
#include "options/table.h"

namespace payout::cli {

// The options after a market command's word (each command takes a subset), as the table
// reads them; the delimiter is always set, to the default for the separator when not given.
using Settings = options::Values;
using options::kMaxOutcomes;

// Every option a market command takes.
inline constexpr unsigned kMarketOptions = options::kJson | options::kWinners | options::kIn |
                                           options::kOut | options::kMethod | options::kRound |
                                           options::kMode | options::kDecimals | options::kHeader |
                                           options::kOutcomes | options::kId | options::kJobs;

struct CommandLine {
  Settings settings;
  std::vector<std::string_view> positional;
  bool help = false;
};

// Options start with "--" (so that -150, American odds, is a value); "--" ends them. Only
// the options in `allowed` are taken. Throws options::UsageProblem.
CommandLine ParseCommandLine(const Context& context, Arguments args, unsigned allowed);

// Parses the options, answers --help with `usage` and the options' help, checks that at least
// `min_positional` arguments remain and runs `body`; usage problems end with exit status 2 and
// `usage` on standard error, an InputError with its message and status 1.
int RunMarketCommand(const Context& context, Arguments args, unsigned allowed,
                     std::string_view usage, std::size_t min_positional,
                     int (*body)(const Context&, const CommandLine&));

// The report's cells in the settings' output format, decimals and separator.
market::ReportFormat ReportFormatOf(const Settings& s);

// JSON members.
// The odds text of a report as a JSON string, or null, and its problem (a JSON string, or null
// when there is none): "\"odds_text\": \"5/4\", \"odds_text_reason\": null" for `name` odds.
std::string OddsTextJson(std::string_view name, const market::WrittenOdds& written);
std::string MeasuresJson(const market::Measures& m);
std::string SolveJson(const market::SolveReport& solve);

// Reading markets.
// NAME=ODDS or ODDS, in the input format. Throws InputError.
market::Market ReadMarket(const std::vector<std::string_view>& items, const Settings& s);
market::Real ReadTarget(std::string_view text, const Settings& s);
// Whether a repriced market comes with its fair probabilities, which only a table shows.
enum class FairProbabilities { kLeftOut, kComputed };
market::RepriceRequest RepriceRequestOf(const Settings& s, FairProbabilities fair);

}  // namespace payout::cli

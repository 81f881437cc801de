// What market, reprice and market-batch share: their table of options, the frame that parses
// them and reports errors, the reading of markets, and the JSON members of their reports.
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

namespace payout::cli {

// The options after a market command's word; each command takes a subset.
enum Option : unsigned {
  kJson = 1U << 0,
  kWinners = 1U << 1,
  kIn = 1U << 2,
  kOut = 1U << 3,
  kMethod = 1U << 4,
  kRound = 1U << 5,
  kMode = 1U << 6,
  kDecimals = 1U << 7,
  kHeader = 1U << 8,
  kOutcomes = 1U << 9,
  kId = 1U << 10,
  kJobs = 1U << 11,
};

// The most outcomes a market-batch record may hold.
constexpr long kMaxOutcomes = 100000;

struct Settings {
  bool json = false;
  int winners = 1;
  market::OddsFormat in = market::OddsFormat::kDecimal;
  market::OddsFormat out = market::OddsFormat::kDecimal;
  market::Method method = market::Method::kMultiplicative;
  std::optional<market::Grid> grid;
  market::RoundingMode mode = market::RoundingMode::kNearest;
  int decimals = 3;
  bool header = false;
  std::optional<std::size_t> outcomes;
  bool id = false;
  char separator = '.';
  char delimiter = ',';
  unsigned jobs = 0;  // --jobs; 0: the cores this process may use
};

struct CommandLine {
  Settings settings;
  std::vector<std::string_view> positional;
  bool help = false;
};

struct UsageProblem {
  std::string message;
};

// Options start with "--" (so that -150, American odds, is a value); "--" ends them. Only
// the options in `allowed` are taken. Throws UsageProblem.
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

// The commands, each in its own file, which opens with the command's usage text.
extern const Subcommand kMarketCommand;
extern const Subcommand kRepriceCommand;
extern const Subcommand kMarketBatchCommand;

}  // namespace payout::cli

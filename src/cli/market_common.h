// What market, reprice and market-batch share: their table of options, the frame that parses
// them and reports errors, and the reading of markets and writing of cells.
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

// Cells.
std::string Fixed(market::Real value, int decimals, const Settings& s);
std::string Significant(market::Real value, int digits, const Settings& s);
// The cells of odds in a table, in the output format. A cell the format cannot hold is "–",
// and what it held and why is kept for a note under the table, so that one cell never costs
// the rest of the table.
class OddsCells {
 public:
  explicit OddsCells(const Settings& s) : s_(s) {}
  // The odds, or "–" for odds that are not finite or not above 1 (shown so without a note:
  // the table says why elsewhere). `where` names the cell in its note ("3, power").
  std::string Odds(market::Real odds, std::string_view where);
  // A posted price: decimal as the grid holds it, else in the output format.
  std::string Rounded(const market::Price& price, std::string_view where);
  // One line for each cell that the format could not hold, "– 3, power: odds … cannot be
  // written as fractional: above 10^15/1", or nothing.
  std::string Notes() const;

 private:
  std::string Cell(const market::WrittenOdds& written, std::string_view where);
  const Settings& s_;
  std::vector<std::string> notes_;
};

// For JSON: the odds written in the output format as a JSON string, or null, with the
// problem (a JSON string, or null when there is none).
struct OddsTextJson {
  std::string text;
  std::string reason;
};
OddsTextJson OddsJson(market::Real odds, const Settings& s);
std::string ParameterCell(const market::MethodResult& r, market::Method method, const Settings& s);
std::string MethodFormula(market::Method method, int winners);

// JSON members.
std::string MeasuresJson(const market::Measures& m);
std::string ResultJson(market::Method method, const market::MethodResult& r);

// Reading markets.
std::string OutcomeLabel(const market::Market& m, std::size_t i);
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

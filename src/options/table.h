// The options of payoutcalc in one table: each option's name, what it sets, how its value is
// read and refused, its help lines and its keyword in the Python and npm packages. The
// terminal's global options, batch, the market commands and the workbench page all read their
// options through it, and the packages' keywords are checked against it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "market/margin.h"
#include "market/odds_format.h"
#include "market/rounding.h"

namespace payout::options {

// One bit per option: a command accepts a set of them.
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
  kSeparator = 1U << 12,
  kDelimiter = 1U << 13,
  kHelp = 1U << 14,
  kVersion = 1U << 15,
};

// The most outcomes a market-batch record may hold.
inline constexpr long kMaxOutcomes = 100000;

// What the options set; each starts at its default.
struct Values {
  bool json = false;
  int winners = 1;
  market::OddsFormat in = market::OddsFormat::kDecimal;
  market::OddsFormat out = market::OddsFormat::kDecimal;
  market::Method method = market::Method::kMultiplicative;
  std::optional<market::Grid> grid;  // none: odds are not posted to a grid
  market::RoundingMode mode = market::RoundingMode::kNearest;
  int decimals = 3;
  bool header = false;
  std::optional<std::size_t> outcomes;
  bool id = false;
  unsigned jobs = 0;  // 0: not given (the cores this process may use)
  char separator = '.';
  std::optional<char> delimiter;  // none: the default for the separator
  bool version = false;
};

struct Rule {
  std::string_view name;  // "--winners"
  Option option;
  bool Values::*flag;  // an option without a value sets this
  // An option with a value reads it into `values`; false for a value it cannot use, which
  // leaves `values` as it was.
  bool (*read)(std::string_view value, Values& values);
  // The message for a value `read` refuses.
  std::string (*refusal)(std::string_view name, std::string_view value);
  // Its lines in the help of the commands that take it ("  --winners K   …\n"); empty: none.
  std::string_view help;
  // Its keyword in the packages' calls; empty: the packages have none.
  std::string_view keyword;
};

// Every option, in the order of the help texts.
std::span<const Rule> Rules() noexcept;

// The rule named `name` among the options in `allowed`, or null.
const Rule* Find(std::string_view name, unsigned allowed) noexcept;

// The help lines of the options in `options`, in the table's order.
std::string HelpLines(unsigned options);

// The value of --jobs: a whole number from 1 to 1024 ("0005" at most four digits); false
// for anything else, refused with kJobsRefusal and the value.
bool ReadJobs(std::string_view value, unsigned& jobs) noexcept;
inline constexpr std::string_view kJobsRefusal = "--jobs takes a whole number from 1 to 1024: ";

// A separator must leave numbers readable: no digit, sign, exponent letter, blank or NUL.
bool IsUsableSeparator(char c) noexcept;

}  // namespace payout::options

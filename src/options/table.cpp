/*
 * Holds the option table. Each row pairs an option's name and bit with either a flag member set to
 * true or a reader that parses the value into Values, plus a refusal-message builder and a help
 * line. Find picks a row by name among the allowed bits, and HelpLines joins the help of chosen
 * bits in table order.
 */
#include "options/table.h"

#include <charconv>
#include <climits>
#include <system_error>

namespace payout::options {
namespace {

using market::Grid;

// A whole number from `low` to `high`, or nothing.
template <class T>
std::optional<T> Count(std::string_view text, long low, long high) {
  // from_chars must consume the whole text and fit a long, so "7x", " 7", "+7" and an overlong
  // number all give nothing. The range check runs on the long before the cast.
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return static_cast<T>(value);
}

// Keeps a parsed value; false when there is none.
template <class T>
bool Store(std::optional<T> parsed, T& into) {
  // On failure the target keeps its earlier value; only the false result tells the caller.
  if (parsed) into = *parsed;
  return parsed.has_value();
}
template <class T>
bool Store(std::optional<T> parsed, std::optional<T>& into) {
  if (parsed) into = parsed;
  return parsed.has_value();
}

// "bad value for --winners: 'x'"
std::string BadValue(std::string_view name, std::string_view value) {
  std::string message = "bad value for ";
  message += name;
  message += ": '";
  message += value;
  message += '\'';
  return message;
}

// Ignores the option name: the message is kJobsRefusal with the refused value appended.
std::string JobsRefusal(std::string_view, std::string_view value) {
  std::string message(kJobsRefusal);
  message += value;
  return message;
}

std::string ByteRefusal(std::string_view name, std::string_view value) {
  // A value of other than one byte names the option. A single refused byte is quoted instead, and
  // only ReadSeparator refuses a one-byte value.
  if (value.size() != 1) return "the value must be one byte: " + std::string(name);
  return "unusable separator: " + std::string(value);
}

bool ReadSeparator(std::string_view v, Values& s) {
  if (v.size() != 1 || !IsUsableSeparator(v[0])) return false;
  s.separator = v[0];
  return true;
}

bool ReadDelimiter(std::string_view v, Values& s) {
  if (v.size() != 1) return false;
  s.delimiter = v[0];
  return true;
}

// Rows are searched and printed in this order. A row with a flag member is a switch that Take sets
// without a value, so its reader and refusal stay null. The --help row has neither, since Take
// refuses it on lookup.
constexpr Rule kRules[] = {
    {"--winners", kWinners, nullptr,
     [](std::string_view v, Values& s) { return Store(Count<int>(v, 1, INT_MAX - 1), s.winners); },
     BadValue, "  --winners K      outcomes that win (places); default 1\n", "winners"},
    {"--in", kIn, nullptr,
     [](std::string_view v, Values& s) { return Store(market::ParseOddsFormat(v), s.in); },
     BadValue,
     "  --in FORMAT      odds format of the input: decimal, fractional, american, hongkong,\n"
     "                   malay, indonesian; default decimal\n",
     "fmt"},
    {"--out", kOut, nullptr,
     [](std::string_view v, Values& s) { return Store(market::ParseOddsFormat(v), s.out); },
     BadValue, "  --out FORMAT     odds format of the output; default decimal\n", "out"},
    {"--decimals", kDecimals, nullptr,
     [](std::string_view v, Values& s) { return Store(Count<int>(v, 0, 18), s.decimals); },
     BadValue, "  --decimals D     decimals of odds that are not rounded to a grid; default 3\n",
     "decimals"},
    {"--json", kJson, &Values::json, nullptr, nullptr,
     "  --json           (market, reprice) one JSON object instead of the table\n", ""},
    {"--method", kMethod, nullptr,
     [](std::string_view v, Values& s) { return Store(market::ParseMethod(v), s.method); },
     BadValue,
     "  --method M       (reprice, market-batch) multiplicative, additive, power, shin,\n"
     "                   odds-ratio, standard-error; default multiplicative\n",
     "method"},
    {"--round", kRound, nullptr,
     [](std::string_view v, Values& s) {
       // "none" clears any grid read earlier; every other text must be one ParseGrid accepts.
       if (v != "none") return Store(market::ParseGrid(v), s.grid);
       s.grid.reset();
       return true;
     },
     BadValue,
     "  --round GRID     (reprice, market-batch) post to a grid: 2 or 3 decimals, ladder, none\n",
     "round"},
    {"--mode", kMode, nullptr,
     [](std::string_view v, Values& s) { return Store(market::ParseRoundingMode(v), s.mode); },
     BadValue,
     "  --mode MODE      nearest (default), down (never better for the bettor), target\n"
     "                   (the up/down choice whose payout is nearest TARGET)\n",
     "mode"},
    {"--header", kHeader, &Values::header, nullptr, nullptr,
     "  --header         (market-batch) the first record names the outcomes\n", ""},
    {"--outcomes", kOutcomes, nullptr,
     [](std::string_view v, Values& s) {
       // At least two outcomes and at most kMaxOutcomes, read as a size_t.
       return Store(Count<std::size_t>(v, 2, kMaxOutcomes), s.outcomes);
     },
     BadValue, "  --outcomes N     (market-batch) every record holds N odds\n", "outcomes"},
    {"--id", kId, &Values::id, nullptr, nullptr,
     "  --id             (market-batch) the first field of a record is its key, copied out\n", ""},
    // batch and market-batch word --jobs in their own usage texts.
    {"--jobs", kJobs, nullptr, [](std::string_view v, Values& s) { return ReadJobs(v, s.jobs); },
     JobsRefusal, "", "jobs"},
    {"--separator", kSeparator, nullptr, ReadSeparator, ByteRefusal,
     "  --separator C   the decimal separator (one byte); default: the locale's\n", "separator"},
    {"--delimiter", kDelimiter, nullptr, ReadDelimiter, ByteRefusal,
     "  --delimiter D   the CSV field delimiter of batch and market-batch (one byte);\n"
     "                  default ',', or ';' when the separator is ','\n",
     "delimiter"},
    // Each command's grammar answers --help itself; the row gives its name and help line.
    {"--help", kHelp, nullptr, nullptr, nullptr, "  --help          show this help and exit\n", ""},
    {"--version", kVersion, &Values::version, nullptr, nullptr,
     "  --version       show the version and exit\n", ""},
};

}  // namespace

std::span<const Rule> Rules() noexcept { return kRules; }

// A name matches only when its bit is in allowed, so a known option outside allowed is treated
// like an unknown one; gives nullptr when nothing matches.
const Rule* Find(std::string_view name, unsigned allowed) noexcept {
  for (const Rule& rule : kRules) {
    if (rule.name == name && (allowed & rule.option) != 0) return &rule;
  }
  return nullptr;
}

// Joins help lines in table order; --jobs adds nothing because its help text is empty.
std::string HelpLines(unsigned options) {
  std::string text;
  for (const Rule& rule : kRules) {
    if ((options & rule.option) != 0) text += rule.help;
  }
  return text;
}

// At most four bytes keep n below 10000, so it cannot wrap. A non-digit clears ok, but the loop
// still runs to the end, and the range 1 to 1024 then decides: "08" gives 8, while "0" and "1025"
// are refused.
bool ReadJobs(std::string_view value, unsigned& jobs) noexcept {
  unsigned n = 0;
  bool ok = !value.empty() && value.size() <= 4;
  for (const char c : value) {
    if (c < '0' || c > '9') ok = false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (!ok || n < 1 || n > 1024) return false;
  jobs = n;
  return true;
}

// Refuses each byte the number scanner already reads as part of a text (digits, signs, E or e, the
// blank) and the zero byte, so the separator cannot be taken for one of them.
bool IsUsableSeparator(char c) noexcept {
  return !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' && c != 'E' && c != ' ' &&
         c != '\0';
}

}  // namespace payout::options

#include "cli/market_common.h"

#include <charconv>
#include <climits>
#include <cstdio>

#include "cli/csv.h"
#include "cli/record_stream.h"
#include "cli/text_output.h"
#include "market/market_text.h"

namespace payout::cli {

using market::Grid;
using market::InputError;
using market::Market;
using market::Method;
using market::MethodResult;
using market::OddsFormat;
using market::RoundingMode;

namespace {

constexpr const char* kOptionsHelp =
    "\n"
    "Options (after the command word):\n"
    "  --winners K      outcomes that win (places); default 1\n"
    "  --in FORMAT      odds format of the input: decimal, fractional, american, hongkong,\n"
    "                   malay, indonesian; default decimal\n"
    "  --out FORMAT     odds format of the output; default decimal\n"
    "  --decimals D     decimals of odds that are not rounded to a grid; default 3\n"
    "  --json           (market, reprice) one JSON object instead of the table\n"
    "  --method M       (reprice, market-batch) multiplicative, additive, power, shin,\n"
    "                   odds-ratio, standard-error; default multiplicative\n"
    "  --round GRID     (reprice, market-batch) post to a grid: 2 or 3 decimals, ladder, none\n"
    "  --mode MODE      nearest (default), down (never better for the bettor), target\n"
    "                   (the up/down choice whose payout is nearest TARGET)\n"
    "  --header         (market-batch) the first record names the outcomes\n"
    "  --outcomes N     (market-batch) every record holds N odds\n"
    "  --id             (market-batch) the first field of a record is its key, copied out\n";

// A whole number from `low` to `high`, or nothing.
template <class T>
std::optional<T> Count(std::string_view text, long low, long high) {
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
  if (parsed) into = *parsed;
  return parsed.has_value();
}
template <class T>
bool Store(std::optional<T> parsed, std::optional<T>& into) {
  if (parsed) into = parsed;
  return parsed.has_value();
}

struct OptionRule {
  std::string_view name;
  Option option;
  bool Settings::*flag;  // an option without a value sets this
  // An option with a value reads it into the settings; false for a value it cannot use.
  bool (*read)(std::string_view value, Settings& s);
  // What a value it cannot use is told with, before the value; empty for "bad value for".
  std::string_view refusal = {};
};

constexpr OptionRule kOptionRules[] = {
    {"--json", kJson, &Settings::json, nullptr},
    {"--winners", kWinners, nullptr,
     [](std::string_view v, Settings& s) {
       return Store(Count<int>(v, 1, INT_MAX - 1), s.winners);
     }},
    {"--in", kIn, nullptr,
     [](std::string_view v, Settings& s) { return Store(market::ParseOddsFormat(v), s.in); }},
    {"--out", kOut, nullptr,
     [](std::string_view v, Settings& s) { return Store(market::ParseOddsFormat(v), s.out); }},
    {"--method", kMethod, nullptr,
     [](std::string_view v, Settings& s) { return Store(market::ParseMethod(v), s.method); }},
    {"--round", kRound, nullptr,
     [](std::string_view v, Settings& s) {
       if (v != "none") return Store(market::ParseGrid(v), s.grid);
       s.grid.reset();
       return true;
     }},
    {"--mode", kMode, nullptr,
     [](std::string_view v, Settings& s) { return Store(market::ParseRoundingMode(v), s.mode); }},
    {"--decimals", kDecimals, nullptr,
     [](std::string_view v, Settings& s) { return Store(Count<int>(v, 0, 18), s.decimals); }},
    {"--header", kHeader, &Settings::header, nullptr},
    {"--outcomes", kOutcomes, nullptr,
     [](std::string_view v, Settings& s) {
       return Store(Count<std::size_t>(v, 2, kMaxOutcomes), s.outcomes);
     }},
    {"--id", kId, &Settings::id, nullptr},
    {"--jobs", kJobs, nullptr, [](std::string_view v, Settings& s) { return ReadJobs(v, s.jobs); },
     kJobsRefusal},
};

}  // namespace

CommandLine ParseCommandLine(const Context& context, Arguments args, unsigned allowed) {
  CommandLine line;
  Settings& s = line.settings;
  s.separator = context.options.format.decimal_separator;
  s.delimiter = context.options.delimiter.value_or(DefaultDelimiter(s.separator));
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_done || !arg.starts_with("--")) {
      line.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    const auto eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    if (name == "--help") {
      line.help = true;
      continue;
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& r : kOptionRules) {
      if (r.name == name && (allowed & r.option) != 0) rule = &r;
    }
    if (rule == nullptr) throw UsageProblem{"unknown option: " + std::string(arg)};
    if (rule->flag != nullptr) {
      if (eq != std::string_view::npos) throw UsageProblem{std::string(name) + " takes no value"};
      s.*(rule->flag) = true;
      continue;
    }
    std::string_view value;
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw UsageProblem{"missing value for " + std::string(name)};
    }
    if (!rule->read(value, s)) {
      std::string message(rule->refusal);
      if (message.empty()) {
        message = "bad value for ";
        message += name;
        message += ": '";
        message += value;
        message += '\'';
      } else {
        message += value;
      }
      throw UsageProblem{std::move(message)};
    }
  }
  if (s.header && s.outcomes) throw UsageProblem{"--header and --outcomes exclude each other"};
  return line;
}

int RunMarketCommand(const Context& context, Arguments args, unsigned allowed,
                     std::string_view usage, std::size_t min_positional,
                     int (*body)(const Context&, const CommandLine&)) {
  CommandLine line;
  try {
    line = ParseCommandLine(context, args, allowed);
    if (line.help) {
      context.out->Write(usage);
      context.out->Write(kOptionsHelp);
      return kExitOk;
    }
    if (line.positional.size() < min_positional) throw UsageProblem{"too few arguments"};
  } catch (const UsageProblem& problem) {
    PrintProblem(context, "", problem.message);
    std::fwrite(usage.data(), 1, usage.size(), context.err);
    return kExitUsage;
  }
  try {
    return body(context, line);
  } catch (const InputError& error) {
    PrintError(context, error.Message());
    return kExitError;
  }
}

market::ReportFormat ReportFormatOf(const Settings& s) { return {s.out, s.decimals, s.separator}; }

std::string OddsTextJson(std::string_view name, const market::WrittenOdds& written) {
  std::string out = "\"";
  out += name;
  out += "_text\": ";
  out += written.Ok() ? JsonString(written.text) : "null";
  out += ", \"";
  out += name;
  out += "_text_reason\": ";
  out += written.Ok() ? "null" : JsonString(written.problem);
  return out;
}

std::string MeasuresJson(const market::Measures& m) {
  return "\"booksum\": " + JsonNumber(m.booksum) + ", \"payout\": " + JsonNumber(m.payout) +
         ", \"overround\": " + JsonNumber(m.overround) + ", \"hold\": " + JsonNumber(m.hold);
}

std::string SolveJson(const market::SolveReport& solve) {
  const MethodResult& r = solve.result;
  std::string out = "\"method\": " + JsonString(solve.name) +
                    ", \"status\": " + JsonString(solve.status) +
                    ", \"parameter_name\": " + JsonString(solve.parameter_name) +
                    ", \"parameter\": " + JsonNumber(r.parameter) +
                    ", \"iterations\": " + std::to_string(r.iterations) +
                    ", \"residual\": " + JsonNumber(r.residual);
  if (!r.reason.empty()) out += ", \"reason\": " + JsonString(r.reason);
  return out;
}

Market ReadMarket(const std::vector<std::string_view>& items, const Settings& s) {
  return market::ReadMarket(items, s.in, s.winners, s.separator);
}

market::Real ReadTarget(std::string_view text, const Settings& s) {
  return market::ReadTarget(text, s.separator);
}

market::RepriceRequest RepriceRequestOf(const Settings& s, FairProbabilities fair) {
  return {s.method, s.grid, s.mode, fair == FairProbabilities::kComputed, s.separator};
}

std::span<const Subcommand> MarketSubcommands() {
  static const Subcommand kAll[] = {kMarketCommand, kRepriceCommand, kMarketBatchCommand};
  return kAll;
}

}  // namespace payout::cli

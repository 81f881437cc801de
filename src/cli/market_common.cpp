#include "cli/market_common.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "cli/csv.h"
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

bool ReadCount(std::string_view text, long low, long high, long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

CommandLine ParseCommandLine(const Context& context, Arguments args, unsigned allowed) {
  CommandLine line;
  line.settings.separator = context.options.format.decimal_separator;
  line.settings.delimiter =
      context.options.delimiter.value_or(DefaultDelimiter(line.settings.separator));
  Settings& s = line.settings;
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
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    auto value = [&]() -> std::string_view {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) throw UsageProblem{"missing value for " + std::string(name)};
      return args[++i];
    };
    auto bad = [&](std::string_view v) {
      return UsageProblem{"bad value for " + std::string(name) + ": '" + std::string(v) + "'"};
    };
    struct Flag {
      std::string_view name;
      Option option;
      bool takes_value;
    };
    static constexpr Flag kFlags[] = {
        {"--json", kJson, false},     {"--winners", kWinners, true},
        {"--in", kIn, true},          {"--out", kOut, true},
        {"--method", kMethod, true},  {"--round", kRound, true},
        {"--mode", kMode, true},      {"--decimals", kDecimals, true},
        {"--header", kHeader, false}, {"--outcomes", kOutcomes, true},
        {"--id", kId, false},
    };
    if (name == "--help") {
      line.help = true;
      continue;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : kFlags) {
      if (f.name == name && (allowed & f.option) != 0) flag = &f;
    }
    if (flag == nullptr) throw UsageProblem{"unknown option: " + std::string(arg)};
    if (!flag->takes_value && inline_value)
      throw UsageProblem{std::string(name) + " takes no value"};
    long number = 0;
    switch (flag->option) {
      case kJson:
        s.json = true;
        break;
      case kHeader:
        s.header = true;
        break;
      case kId:
        s.id = true;
        break;
      case kWinners: {
        const std::string_view v = value();
        if (!ReadCount(v, 1, INT_MAX - 1, number)) throw bad(v);
        s.winners = static_cast<int>(number);
        break;
      }
      case kOutcomes: {
        const std::string_view v = value();
        if (!ReadCount(v, 2, kMaxOutcomes, number)) throw bad(v);
        s.outcomes = static_cast<std::size_t>(number);
        break;
      }
      case kDecimals: {
        const std::string_view v = value();
        if (!ReadCount(v, 0, 18, number)) throw bad(v);
        s.decimals = static_cast<int>(number);
        break;
      }
      case kIn:
      case kOut: {
        const std::string_view v = value();
        const auto format = market::ParseOddsFormat(v);
        if (!format) throw bad(v);
        (flag->option == kIn ? s.in : s.out) = *format;
        break;
      }
      case kMethod: {
        const std::string_view v = value();
        const auto method = market::ParseMethod(v);
        if (!method) throw bad(v);
        s.method = *method;
        break;
      }
      case kRound: {
        const std::string_view v = value();
        if (v == "none") {
          s.grid.reset();
          break;
        }
        const auto grid = market::ParseGrid(v);
        if (!grid) throw bad(v);
        s.grid = *grid;
        break;
      }
      case kMode: {
        const std::string_view v = value();
        const auto mode = market::ParseRoundingMode(v);
        if (!mode) throw bad(v);
        s.mode = *mode;
        break;
      }
    }
  }
  if (s.header && s.outcomes) throw UsageProblem{"--header and --outcomes exclude each other"};
  return line;
}

int RunMarketCommand(const Context& context, Arguments args, unsigned allowed,
                     std::string_view help, std::size_t min_positional,
                     int (*body)(const Context&, const CommandLine&)) {
  CommandLine line;
  try {
    line = ParseCommandLine(context, args, allowed);
    if (line.help) {
      context.out->Write(help);
      context.out->Write(kOptionsHelp);
      return kExitOk;
    }
    if (line.positional.size() < min_positional) throw UsageProblem{"too few arguments"};
  } catch (const UsageProblem& problem) {
    PrintProblem(context, "", problem.message);
    std::fwrite(help.data(), 1, help.size(), context.err);
    return kExitUsage;
  }
  try {
    return body(context, line);
  } catch (const InputError& error) {
    PrintError(context, error.Message());
    return kExitError;
  }
}

std::string Fixed(market::Real value, int decimals, const Settings& s) {
  return market::FormatDecimals(value, decimals, s.separator);
}

std::string Significant(market::Real value, int digits, const Settings& s) {
  return market::FormatSignificant(value, digits, s.separator);
}

std::string OddsCells::Odds(market::Real odds, std::string_view where) {
  if (!(odds > 1.0L) || !std::isfinite(odds)) return "–";
  return Cell(market::FormatOdds(odds, s_.out, s_.decimals, s_.separator), where);
}

std::string OddsCells::Rounded(const market::Price& price, std::string_view where) {
  if (s_.out == OddsFormat::kDecimal) return price.Text(s_.separator);
  return Cell(market::FormatOdds(price.Value(), s_.out, s_.decimals, s_.separator), where);
}

std::string OddsCells::Cell(const market::WrittenOdds& written, std::string_view where) {
  if (written.Ok()) return written.text;
  std::string note = "– ";
  note += where;
  note += ": ";
  note += written.problem;
  notes_.push_back(std::move(note));
  return "–";
}

std::string OddsCells::Notes() const {
  std::string text;
  for (const std::string& note : notes_) {
    text += note;
    text += '\n';
  }
  return text;
}

OddsTextJson OddsJson(market::Real odds, const Settings& s) {
  // With a point, as JSON's numbers and the posted prices are written there.
  const market::WrittenOdds written = market::FormatOdds(odds, s.out, s.decimals);
  if (written.Ok()) return {JsonString(written.text), "null"};
  return {"null", JsonString(written.problem)};
}

std::string ParameterCell(const MethodResult& r, Method method, const Settings& s) {
  return market::ParameterText(r, method, s.separator);
}

std::string MethodFormula(Method method, int winners) { return market::RuleText(method, winners); }

std::string MeasuresJson(const market::Measures& m) {
  return "\"booksum\": " + JsonNumber(m.booksum) + ", \"payout\": " + JsonNumber(m.payout) +
         ", \"overround\": " + JsonNumber(m.overround) + ", \"hold\": " + JsonNumber(m.hold);
}

std::string ResultJson(Method method, const MethodResult& r) {
  std::string out = "\"method\": " + JsonString(market::MethodName(method)) +
                    ", \"status\": " + JsonString(market::StatusName(r.status)) +
                    ", \"parameter_name\": " + JsonString(market::ParameterName(method)) +
                    ", \"parameter\": " + JsonNumber(r.parameter) +
                    ", \"iterations\": " + std::to_string(r.iterations) +
                    ", \"residual\": " + JsonNumber(r.residual);
  if (!r.reason.empty()) out += ", \"reason\": " + JsonString(r.reason);
  return out;
}

std::string OutcomeLabel(const Market& m, std::size_t i) { return market::OutcomeName(m, i); }

Market ReadMarket(const std::vector<std::string_view>& items, const Settings& s) {
  return market::ReadMarket(items, s.in, s.winners, s.separator);
}

market::Real ReadTarget(std::string_view text, const Settings& s) {
  return market::ReadTarget(text, s.separator);
}

market::RepriceRequest RepriceRequestOf(const Settings& s, bool with_fair) {
  return {s.method, s.grid, s.mode, with_fair, s.separator};
}

constexpr Subcommand kMarketSubcommands[] = {
    {"market", "[OPTIONS] [NAME=]ODDS... (any n >= 2; --help for the options)", "", 0, INT_MAX,
     MarketCommand, true},
    {"reprice", "[OPTIONS] TARGET [NAME=]ODDS...", "", 0, INT_MAX, RepriceCommand, true},
    {"market-batch", "[OPTIONS] TARGET [FILE]", "", 0, INT_MAX, MarketBatchCommand, true},
};

std::span<const Subcommand> MarketSubcommands() { return kMarketSubcommands; }

}  // namespace payout::cli

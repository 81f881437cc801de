// market, reprice and market-batch: markets of any size, every margin method side by side, the
// odds at a target payout and the prices a bookmaker can post.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/csv.h"
#include "market/margin.h"
#include "market/market.h"
#include "market/odds_format.h"
#include "market/rounding.h"

namespace payout::cli {
namespace {

using market::Grid;
using market::InputError;
using market::Market;
using market::Method;
using market::MethodResult;
using market::OddsFormat;
using market::RoundingMode;

// The options after a market command's word; each command takes a subset.
enum Option : unsigned {
  // Each option is a single bit, so a command's allowed set is an OR of them and ParseCommandLine
  // tests membership with allowed & option.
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
};

// The cap for --outcomes; market-batch also passes kMaxOutcomes + 2 to its CSV reader as the field
// limit.
constexpr long kMaxOutcomes = 100000;

// The defaults hold when no option is given. separator and delimiter come from the context in
// ParseCommandLine, and no option sets them.
struct Settings {
  bool json = false;
  int winners = 1;
  OddsFormat in = OddsFormat::kDecimal;
  OddsFormat out = OddsFormat::kDecimal;
  Method method = Method::kMultiplicative;
  // Empty means the odds are not posted to a grid; --round none empties it again.
  std::optional<Grid> grid;
  RoundingMode mode = RoundingMode::kNearest;
  int decimals = 3;
  bool header = false;
  // Unset means market-batch takes the outcome count from the first record's field count.
  std::optional<std::size_t> outcomes;
  bool id = false;
  char separator = '.';
  char delimiter = ',';
};

struct CommandLine {
  Settings settings;
  // Views into the arguments, so they are valid only as long as args is.
  std::vector<std::string_view> positional;
  bool help = false;
};

// Thrown for command-line mistakes. RunCommand catches it, prints the help to the error stream and
// returns kExitUsage, apart from InputError, which gives kExitError.
struct UsageProblem {
  std::string message;
};

// from_chars must consume the whole text, so "3x" and the empty string fail, and so does an
// out-of-range value (its errc is not zero). With low 1, "--winners 0" is rejected.
bool ReadCount(std::string_view text, long low, long high, long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Options start with "--" (so that -150, American odds, is a value); "--" ends them.
CommandLine ParseCommandLine(const Context& context, Arguments args, unsigned allowed) {
  CommandLine line;
  // The decimal separator is set before parsing. The delimiter is the context's own when one is
  // given, otherwise the default derived from that separator.
  line.settings.separator = context.options.format.decimal_separator;
  line.settings.delimiter =
      context.options.delimiter.value_or(DefaultDelimiter(line.settings.separator));
  Settings& s = line.settings;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Any argument not starting with "--" is positional, and so is every argument after "--". That
    // is how -150 reaches ReadMarket as odds.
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
    // "--name=value" is split at the first '=', so any later '=' stays in the value.
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // Uses the inline value, or else takes the next argument and advances i so it is not read
    // again as a positional. "--winners --json" therefore takes "--json" as the value and fails as
    // a bad value.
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
    // --help is accepted whatever the allowed set. Parsing goes on after it, so a later bad option
    // still throws.
    if (name == "--help") {
      line.help = true;
      continue;
    }
    const Flag* flag = nullptr;
    // An option that exists but is not in this command's set ends with flag null and is reported
    // as unknown, just like a misspelling.
    for (const Flag& f : kFlags) {
      if (f.name == name && (allowed & f.option) != 0) flag = &f;
    }
    if (flag == nullptr) throw UsageProblem{"unknown option: " + std::string(arg)};
    // Only flags without a value reject "=...". A valued flag written "--winners=" gets an empty
    // value, which fails its parser as a bad value.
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
        // "none" is tested before ParseGrid, so it clears a grid set by an earlier --round.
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
  // Tested after every argument is read, so the order of the two options does not matter.
  if (s.header && s.outcomes) throw UsageProblem{"--header and --outcomes exclude each other"};
  return line;
}

// --- Output helpers.

void Write(const Context& context, std::string_view text) { context.out->Write(text); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a character counts once.
// For example "–" is three bytes but width 1, which keeps columns holding "Σ" or "–" aligned.
std::size_t Width(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// An aligned table: the first column left, the others right; a row with one cell is a title.
class Table {
 public:
  // left_columns is how many leading columns are left-aligned; MeasureLines uses 2, so name and
  // formula both sit to the left.
  explicit Table(std::size_t left_columns = 1) : left_columns_(left_columns) {}
  void Row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  std::string Text() const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
      // Only rows of two or more cells set the widths, so a long section title does not widen the
      // first column.
      if (row.size() < 2) continue;
      if (widths.size() < row.size()) widths.resize(row.size(), 0);
      for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    }
    std::string text;
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i) {
        // Title rows get no padding. A left column is its text, then padding, with two spaces
        // before every column after the first; a right column is padding plus two spaces, then its
        // text. With widths {5, 4}, the row {"ab", "7"} becomes "ab", 3 spaces, 5 spaces, "7".
        const std::size_t pad = row.size() < 2 ? 0 : widths[i] - Width(row[i]);
        if (i < left_columns_) {
          if (i > 0) line.append(2, ' ');
          line += row[i];
          line.append(pad, ' ');
        } else {
          line.append(pad + 2, ' ');
          line += row[i];
        }
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      text += line;
      text += '\n';
    }
    return text;
  }

 private:
  std::size_t left_columns_;
  std::vector<std::vector<std::string>> rows_;
};

std::string Fixed(long double value, int decimals, const Settings& s) {
  return market::FormatDecimals(value, decimals, s.separator);
}

// %.*Lg gives `digits` significant digits and may switch to exponent form. Only the first '.' is
// replaced, and the output holds at most one.
std::string Significant(long double value, int digits, const Settings& s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", digits, value);
  std::string out = text;
  if (s.separator != '.') {
    if (const auto p = out.find('.'); p != std::string::npos) out[p] = s.separator;
  }
  return out;
}

std::string OddsText(long double odds, const Settings& s) {
  // Odds at or below 1, NaN (the comparison is false) and infinities all print as an en dash.
  if (!(odds > 1.0L) || !std::isfinite(odds)) return "–";
  return market::WriteOdds(odds, s.out, s.decimals, s.separator);
}

// JSON: numbers with every digit of the working precision, strings escaped.
std::string JsonNumber(long double value) {
  // JSON has no NaN or infinity, so non-finite values become null. %.21Lg writes up to 21
  // significant digits and ignores the settings' separator.
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", value);
  return text;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The byte at index 0 is read before any size check, so callers must pass non-empty text;
  // JsonString does, since i < size there.
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // The leads 0x80–0xC1 and 0xF5–0xFF fall to the final else and return 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The size is tested before byte(1) is read, so a sequence cut off at the end of the text
  // returns 0 instead of reading past it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// Control bytes escaped; a byte that is not part of well-formed UTF-8 becomes U+FFFD, so the
// output is always valid JSON.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else if (u >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      // continue bypasses the shared ++i, because i has already moved past the whole sequence or
      // the bad byte.
      continue;
    } else {
      out += c;
    }
    ++i;
  }
  return out + "\"";
}

template <class Range, class Fn>
std::string JsonArray(const Range& range, Fn fn) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : range) {
    if (!first) out += ", ";
    first = false;
    out += fn(item);
  }
  return out + "]";
}

// --- Reading markets.

std::string OutcomeLabel(const Market& m, std::size_t i) {
  // Falls back to the 1-based position when the market has no names or this name is empty; names
  // {"", "Draw"} give the labels "1" and "Draw".
  return m.names.empty() || m.names[i].empty() ? std::to_string(i + 1) : m.names[i];
}

// NAME=ODDS or ODDS, in the input format.
Market ReadMarket(const std::vector<std::string_view>& items, const Settings& s) {
  // Every item gets a name slot, empty when it has no '='. If no item had one, the names are
  // cleared so OutcomeLabel numbers them. Validate runs only after all odds are read.
  Market m;
  m.winners = s.winners;
  bool named = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string_view item = items[i];
    std::string name;
    // The split is at the first '=', so "=2.5" counts as named with an empty name and is later
    // labelled by its number.
    if (const auto eq = item.find('='); eq != std::string_view::npos) {
      name = std::string(item.substr(0, eq));
      item = item.substr(eq + 1);
      named = true;
    }
    m.names.push_back(name);
    try {
      m.odds.push_back(market::ReadOdds(item, s.in, s.separator));
    } catch (const InputError& error) {
      // The error is rethrown with the 1-based outcome number in front, so the user can see which
      // item failed.
      throw InputError("outcome " + std::to_string(i + 1) + ": " + error.Message());
    }
  }
  if (!named) m.names.clear();
  market::Validate(m);
  return m;
}

// --- market: the measures and all six methods.

struct MethodColumn {
  Method method;
  MethodResult result;
  std::vector<long double> fair;
};

// One column per entry of market::kAllMethods, in that order. fair is sized to the outcome count
// before RemoveMargin writes into it.
std::vector<MethodColumn> RunAllMethods(const std::vector<long double>& implied, int winners) {
  std::vector<MethodColumn> columns;
  for (const Method method : market::kAllMethods) {
    MethodColumn column{method, {}, std::vector<long double>(implied.size())};
    column.result = market::RemoveMargin(method, implied, winners, column.fair);
    columns.push_back(std::move(column));
  }
  return columns;
}

// The formula text shown beside each method, with k for the winners count when it is above 1.
// Entries that hold '\n' are indented by the callers.
std::string MethodFormula(Method method, int winners) {
  const bool one = winners == 1;
  switch (method) {
    case Method::kMultiplicative:
      return one ? "pᵢ = πᵢ / Σ" : "pᵢ = πᵢ · k / Σ";
    case Method::kAdditive:
      return std::string(one ? "pᵢ = πᵢ − (Σ − 1) / n" : "pᵢ = πᵢ − (Σ − k) / n") +
             ";\nthe same rule as margin weights proportional to the odds, oᵢ* = n·oᵢ / (n − "
             "M·oᵢ)" +
             (one ? " with M = Σ − 1" : " with M = Σ − k");
    case Method::kPower:
      return one ? "pᵢ = πᵢ^λ, λ solved for Σpᵢ = 1" : "pᵢ = πᵢ^λ, λ solved for Σpᵢ = k";
    case Method::kShin:
      return "pᵢ = (√(z² + 4(1 − z)·πᵢ²/Σ) − z) / (2(1 − z)), z solved for Σpᵢ = 1";
    case Method::kOddsRatio:
      return std::string("pᵢ = πᵢ / (c + πᵢ − c·πᵢ), c solved for Σpᵢ = ") + (one ? "1" : "k") +
             ";\nthe same as moving every logit ln(πᵢ/(1 − πᵢ)) down by ln c";
    case Method::kStandardError:
      return one ? "pᵢ = πᵢ − s·√(1 − πᵢ), s = (Σ − 1) / Σⱼ√(1 − πⱼ)"
                 : "pᵢ = πᵢ − s·√(1 − πᵢ), s = (Σ − k) / Σⱼ√(1 − πⱼ)";
  }
  return "";
}

std::string ParameterCell(const MethodResult& r, Method method, const Settings& s) {
  // An undefined result shows the word "undefined" instead of its parameter symbol and value.
  if (r.status == market::Status::kUndefined) return "undefined";
  return std::string(market::ParameterSymbol(method)) + " " + Significant(r.parameter, 6, s);
}

std::string MeasuresJson(const market::Measures& m) {
  return "\"booksum\": " + JsonNumber(m.booksum) + ", \"payout\": " + JsonNumber(m.payout) +
         ", \"overround\": " + JsonNumber(m.overround) + ", \"hold\": " + JsonNumber(m.hold);
}

std::string SureGainJson(const std::vector<long double>& implied, const market::Measures& m,
                         int winners) {
  // The sure-gain object exists only when HasSureGain holds; LockInGain is called only then.
  if (!market::HasSureGain(m, winners)) return "null";
  const market::SureGain gain = market::LockInGain(implied, winners);
  return "{\"stakes\": " + JsonArray(gain.stakes, JsonNumber) +
         ", \"total_stake\": " + JsonNumber(gain.total_stake) +
         ", \"gain\": " + JsonNumber(gain.gain) + "}";
}

// Returns the members without braces, so callers can wrap them or add fields. reason appears only
// when it is non-empty.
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

std::string AnalysisJson(const Market& m, const std::vector<long double>& implied,
                         const market::Measures& measures,
                         const std::vector<MethodColumn>& columns) {
  std::string out = "{\"winners\": " + std::to_string(m.winners) + ", \"outcomes\": [";
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    if (i > 0) out += ", ";
    out += "{\"name\": " + JsonString(OutcomeLabel(m, i)) + ", \"odds\": " + JsonNumber(m.odds[i]) +
           ", \"implied\": " + JsonNumber(implied[i]) + "}";
  }
  out += "], " + MeasuresJson(measures) +
         ", \"sure_gain\": " + SureGainJson(implied, measures, m.winners) + ", \"methods\": [";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const MethodColumn& col = columns[c];
    if (c > 0) out += ", ";
    out += "{" + ResultJson(col.method, col.result);
    // Undefined methods get no arrays. Fair odds are 1/p, and a p of zero gives a non-finite
    // quotient, which JsonNumber writes as null.
    if (col.result.status != market::Status::kUndefined) {
      out += ", \"probabilities\": " + JsonArray(col.fair, JsonNumber) + ", \"fair_odds\": " +
             JsonArray(col.fair, [](long double p) { return JsonNumber(1.0L / p); }) +
             ", \"flagged\": " + JsonArray(col.fair, [](long double p) {
               return std::string(market::IsProbability(p) ? "false" : "true");
             });
    }
    out += "}";
  }
  return out + "]}\n";
}

std::string MeasureLines(const market::Measures& m, int winners, const Settings& s) {
  const bool one = winners == 1;
  Table table(2);
  // Shares are shown as percentages with 2 decimals; booksum has an empty share cell.
  auto percent = [&](long double v) { return "(" + Fixed(100.0L * v, 2, s) + "%)"; };
  table.Row({"booksum", "Σ = Σ 1/oᵢ", Fixed(m.booksum, 6, s), ""});
  table.Row({"payout", one ? "1/Σ" : "k/Σ", Fixed(m.payout, 6, s), percent(m.payout)});
  table.Row(
      {"overround", one ? "Σ − 1" : "Σ/k − 1", Fixed(m.overround, 6, s), percent(m.overround)});
  table.Row({"hold", one ? "1 − 1/Σ" : "1 − k/Σ", Fixed(m.hold, 6, s), percent(m.hold)});
  return table.Text();
}

std::string SureGainLines(const Market& m, const std::vector<long double>& implied,
                          const market::Measures& measures, const Settings& s) {
  if (!market::HasSureGain(measures, m.winners)) return "";
  const market::SureGain gain = market::LockInGain(implied, m.winners);
  // The explanation line comes first, then one stake row per outcome, then the total stake and the
  // gain.
  std::string text = "\npayout above 1: the booksum is below " + std::to_string(m.winners) +
                     ", so staking 1/oᵢ on every outcome returns 1 per winner whatever happens.\n";
  Table table;
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    table.Row({"  stake on " + OutcomeLabel(m, i), Fixed(gain.stakes[i], 6, s)});
  }
  table.Row({"  total stake", Fixed(gain.total_stake, 6, s)});
  table.Row({"  sure gain", Fixed(gain.gain, 6, s)});
  return text + table.Text();
}

// Implied probabilities, measures and all method columns are computed once, then written either as
// JSON or as the text tables.
int RunMarket(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  const Market m = ReadMarket(line.positional, s);
  const std::vector<long double> implied = market::ImpliedProbabilities(m.odds);
  const market::Measures measures = market::Measure(implied, m.winners);
  const std::vector<MethodColumn> columns = RunAllMethods(implied, m.winners);
  if (s.json) {
    Write(context, AnalysisJson(m, implied, measures, columns));
    return kExitOk;
  }

  std::string text = std::to_string(m.odds.size()) + " outcomes, " + std::to_string(m.winners) +
                     (m.winners == 1 ? " winner" : " winners") + "; πᵢ = 1/oᵢ\n";
  text += MeasureLines(measures, m.winners, s);
  text += SureGainLines(m, implied, measures, s);

  Table table;
  std::vector<std::string> head{"", "market"};
  for (const MethodColumn& col : columns) head.emplace_back(market::MethodName(col.method));
  table.Row({""});
  table.Row(head);
  // Set while the sections are built and read afterwards to decide whether the flag note is
  // printed.
  bool any_flag = false;
  // as_odds picks odds or probabilities for the cells. An undefined method gets "–" in every row.
  // A value that is not a probability is marked with "!" and never clamped.
  auto section = [&](const char* title, bool as_odds) {
    table.Row({title});
    for (std::size_t i = 0; i < m.odds.size(); ++i) {
      std::vector<std::string> row{"  " + OutcomeLabel(m, i)};
      row.push_back(as_odds ? OddsText(m.odds[i], s) : Fixed(implied[i], 6, s));
      for (const MethodColumn& col : columns) {
        if (col.result.status == market::Status::kUndefined) {
          row.emplace_back("–");
          continue;
        }
        const long double p = col.fair[i];
        const bool flagged = !market::IsProbability(p);
        any_flag = any_flag || flagged;
        if (as_odds) {
          // A flagged probability shows "–!" in the odds section, since its reciprocal is not
          // usable odds.
          row.push_back(flagged ? "–!" : OddsText(1.0L / p, s));
        } else {
          row.push_back(Fixed(p, 6, s) + (flagged ? "!" : ""));
        }
      }
      table.Row(std::move(row));
    }
  };
  section("fair odds", true);
  section("fair probability", false);
  std::vector<std::string> parameter{"parameter", ""}, iterations{"iterations", ""},
      residual{"residual", ""};
  for (const MethodColumn& col : columns) {
    parameter.push_back(ParameterCell(col.result, col.method, s));
    const bool undefined = col.result.status == market::Status::kUndefined;
    iterations.push_back(undefined ? "–" : std::to_string(col.result.iterations));
    // Iterations and residual show "–" for an undefined method; the residual gets 2 significant
    // digits.
    residual.push_back(undefined ? "–" : Significant(col.result.residual, 2, s));
  }
  table.Row(std::move(parameter));
  table.Row(std::move(iterations));
  table.Row(std::move(residual));
  text += table.Text();

  text += "\n";
  if (any_flag) text += "! not a probability in (0, 1): flagged, not clamped\n";
  for (const MethodColumn& col : columns) {
    const std::string name(market::MethodName(col.method));
    std::string formula = MethodFormula(col.method, m.winners);
    // Continuation lines get 16 spaces, the width of the name column, so they line up under the
    // formula's first line.
    for (std::size_t p = formula.find('\n'); p != std::string::npos;
         p = formula.find('\n', p + 1)) {
      formula.insert(p + 1, std::string(16, ' '));
    }
    text += name + std::string(16 - name.size(), ' ') + formula + "\n";
    if (!col.result.Ok()) {
      text += std::string(16, ' ') + std::string(market::StatusName(col.result.status)) + ": " +
              std::string(col.result.reason) + "\n";
    }
  }
  Write(context, text);
  return kExitOk;
}

// --- reprice: the odds at a target payout by one method, optionally posted to a grid.

long double ReadTarget(std::string_view text, const Settings& s) {
  long double target = 0.0L;
  if (!market::ReadPlainNumber(text, s.separator, target) || !(target > 0.0L)) {
    throw InputError("target payout '" + std::string(text) + "' is not a number above 0");
  }
  return target;
}

// fair_result and fair are filled only when fair values are asked for, and rounded only when a
// grid is set.
struct Repriced {
  MethodResult fair_result;
  std::vector<long double> fair;
  MethodResult result;
  std::vector<long double> odds;
  std::optional<market::RoundedMarket> rounded;
};

// Throws InputError when the method does not apply, does not converge, or gives odds that are
// not above 1: there is then nothing to post.
// The fair probabilities are only for showing: a batch leaves them out.
Repriced RepriceMarket(const Market& m, long double target, const Settings& s, bool with_fair) {
  // Steps in order: optional fair probabilities, then Reprice, then its status, then every odds
  // value, and only then grid rounding, so RoundToGrid only ever sees finite odds above 1.
  Repriced r;
  if (with_fair) {
    const std::vector<long double> implied = market::ImpliedProbabilities(m.odds);
    r.fair.resize(m.odds.size());
    r.fair_result = market::RemoveMargin(s.method, implied, m.winners, r.fair);
  }
  r.odds.resize(m.odds.size());
  r.result = market::Reprice(s.method, m.odds, m.winners, target, r.odds);
  const std::string method(market::MethodName(s.method));
  if (!r.result.Ok()) {
    throw InputError(method + " " + std::string(market::StatusName(r.result.status)) + ": " +
                     std::string(r.result.reason));
  }
  for (std::size_t i = 0; i < r.odds.size(); ++i) {
    // Both NaN and infinity fail this test, so the error names the outcome and the offending
    // value.
    if (!(r.odds[i] > 1.0L) || !std::isfinite(r.odds[i])) {
      throw InputError("outcome " + OutcomeLabel(m, i) + ": " + method + " gives odds " +
                       Significant(r.odds[i], 6, s) + " at payout " + Significant(target, 6, s) +
                       ", not above 1");
    }
  }
  if (s.grid) r.rounded = market::RoundToGrid(r.odds, m.winners, target, *s.grid, s.mode);
  return r;
}

std::string RoundedText(const market::Price& price, const Settings& s) {
  // Decimal output keeps the price's own text from the grid. Other formats convert its value with
  // s.decimals.
  if (s.out == OddsFormat::kDecimal) return price.Text(s.separator);
  return market::WriteOdds(price.Value(), s.out, s.decimals, s.separator);
}

int RunReprice(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  // RunCommand asks for at least 3 positionals: the target and at least two odds.
  const long double target = ReadTarget(line.positional[0], s);
  const std::vector<std::string_view> items(line.positional.begin() + 1, line.positional.end());
  const Market m = ReadMarket(items, s);
  const Repriced r = RepriceMarket(m, target, s, true);
  // The measures of the original odds feed the "the market's is" line and the first payout cell.
  const market::Measures measures =
      market::Measure(market::ImpliedProbabilities(m.odds), m.winners);
  const std::string method(market::MethodName(s.method));

  if (s.json) {
    std::string out = "{" + ResultJson(s.method, r.result) + ", \"target\": " + JsonNumber(target) +
                      ", \"winners\": " + std::to_string(m.winners) + ", " +
                      MeasuresJson(measures) + ", \"fair\": {" +
                      ResultJson(s.method, r.fair_result) + "}, \"outcomes\": [";
    for (std::size_t i = 0; i < m.odds.size(); ++i) {
      if (i > 0) out += ", ";
      out += "{\"name\": " + JsonString(OutcomeLabel(m, i)) +
             ", \"odds\": " + JsonNumber(m.odds[i]) +
             ", \"fair_probability\": " + JsonNumber(r.fair[i]) +
             ", \"odds_at_target\": " + JsonNumber(r.odds[i]);
      // The posted price uses Text() without the settings' separator, unlike the table.
      if (r.rounded) out += ", \"posted\": " + JsonString(r.rounded->prices[i].Text());
      out += "}";
    }
    out += "]";
    if (r.rounded) {
      out += ", \"grid\": " + JsonString(market::GridName(*s.grid)) +
             ", \"mode\": " + JsonString(market::RoundingModeName(s.mode)) +
             ", \"posted_payout\": " + JsonNumber(r.rounded->payout);
    }
    Write(context, out + "}\n");
    return kExitOk;
  }

  std::string text = method + " at payout " + Fixed(target, 6, s) + " (the market's is " +
                     Fixed(measures.payout, 6, s) + ")\n" + MethodFormula(s.method, m.winners) +
                     "\n\n";
  Table table;
  std::vector<std::string> head{"", "odds", "fair odds", "at " + Fixed(target, 4, s)};
  if (r.rounded) {
    // The column head names the grid, "ladder" or "grid Ndp", followed by the rounding mode.
    head.push_back(std::string(market::GridName(*s.grid) == "ladder"
                                   ? "ladder"
                                   : "grid " + std::string(market::GridName(*s.grid)) + "dp") +
                   ", " + std::string(market::RoundingModeName(s.mode)));
  }
  table.Row(head);
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    std::vector<std::string> row{
        OutcomeLabel(m, i), OddsText(m.odds[i], s),
        market::IsProbability(r.fair[i]) ? OddsText(1.0L / r.fair[i], s) : "–!",
        OddsText(r.odds[i], s)};
    if (r.rounded) row.push_back(RoundedText(r.rounded->prices[i], s));
    table.Row(std::move(row));
  }
  // The payout at the new odds is winners / Σ 1/oᵢ. Two outcomes at 1.9 with one winner give Σ ≈
  // 1.0526 and payout 0.95.
  long double repriced_sum = 0.0L;
  for (const long double o : r.odds) repriced_sum += 1.0L / o;
  // The fair-odds column's payout is always shown as 1.
  std::vector<std::string> payout{"payout", Fixed(measures.payout, 6, s), Fixed(1.0L, 6, s),
                                  Fixed(m.winners / repriced_sum, 6, s)};
  if (r.rounded) payout.push_back(Fixed(r.rounded->payout, 6, s));
  table.Row(std::move(payout));
  table.Row({"parameter", "", ParameterCell(r.fair_result, s.method, s),
             ParameterCell(r.result, s.method, s)});
  table.Row({"iterations", "", std::to_string(r.fair_result.iterations),
             std::to_string(r.result.iterations)});
  text += table.Text();
  bool flagged = false;
  for (const long double p : r.fair) flagged = flagged || !market::IsProbability(p);
  if (flagged) text += "! a fair probability is not in (0, 1): flagged, not clamped\n";
  Write(context, text);
  return kExitOk;
}

// --- market-batch: reprice every record of a CSV file.

std::string Fields(std::size_t count) {
  // Gives "1 field" or "3 fields", used in messages about records.
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

// Writes one output record per input record. A market that fails gets its error field filled and
// status becomes kExitError, and the loop goes on. A wrong field count, a read error or a failed
// write stops with kExitUsage.
int RunBatch(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  const long double target = ReadTarget(line.positional[0], s);
  // The delimiter is checked against the decimal separator before any input is opened.
  if (const auto problem = DelimiterProblem(s.delimiter, s.separator)) {
    PrintProblem(context, "market-batch", *problem);
    return kExitUsage;
  }
  // With no FILE argument the source is "-".
  const CsvSource source(line.positional.size() > 1 ? line.positional[1] : "-");
  if (source.Fd() < 0) {
    PrintProblem(context, "market-batch", source.Problem());
    return kExitUsage;
  }
  CsvWriter out(*context.out, s.delimiter);
  // Flushed before each read that may wait, so records that arrive through a pipe or from a
  // terminal are answered as they come.
  CsvReader reader(source.Fd(), s.delimiter, kMaxOutcomes + 2, [&out] { out.Flush(); });
  // The number of leading fields before the odds: 1 with --id, otherwise 0.
  const std::size_t id_fields = s.id ? 1 : 0;
  std::optional<std::size_t> n = s.outcomes;
  std::vector<std::string> names;
  std::string id_name = "id";
  int status = kExitOk;
  bool header_written = false;
  long record = 0;
  // Each message names the record, counted from 1, and the reader's current line.
  auto problem = [&](const std::string& text) {
    PrintProblem(context, "market-batch",
                 "record " + std::to_string(record) + " (line " + std::to_string(reader.Line()) +
                     "): " + text);
  };
  // Writes the columns id (with --id), payout, one per outcome, new_payout and error. Names come
  // from the header record, or else odds1..oddsN; every data record fills the same columns.
  auto write_header = [&] {
    if (s.id) out.Field(id_name);
    out.Field("payout");
    for (std::size_t i = 0; i < n.value_or(0); ++i)
      out.Field(names.empty() ? "odds" + std::to_string(i + 1) : names[i]);
    out.Field("new_payout");
    out.Field("error");
    out.EndRecord();
    header_written = true;
  };

  for (;;) {
    const CsvReader::Status got = reader.Next();
    // Nobody reads what follows a failed write: stop there.
    if (out.Failed()) return kExitUsage;
    if (got == CsvReader::Status::kEnd) break;
    if (got != CsvReader::Status::kRecord) {
      out.Flush();
      PrintProblem(context, "market-batch", reader.Describe(source.Path()));
      return kExitUsage;
    }
    ++record;
    const auto fields = reader.Fields();
    const std::size_t count = reader.FieldCount();
    if (!n) {
      // The first record fixes the outcome count: it needs at least two odds plus the id field.
      // With --id, the record "x,2" has 2 fields where 3 are needed.
      if (count < id_fields + 2) {
        out.Flush();
        problem(Fields(count) + ": a market needs at least " + Fields(id_fields + 2));
        return kExitUsage;
      }
      n = count - id_fields;
    }
    // Every later record must have exactly the same field count as the first.
    if (count != *n + id_fields) {
      out.Flush();
      problem(Fields(count) + ", expected " + std::to_string(*n + id_fields));
      return kExitUsage;
    }
    // The header record is read once for names and never repriced, but the record counter still
    // counts it.
    if (s.header && !header_written) {
      if (s.id) id_name = fields[0];
      for (std::size_t i = 0; i < *n; ++i) names.push_back(fields[id_fields + i]);
      write_header();
      continue;
    }
    // Without --header, the header is written just before the first data record, with generic
    // outcome names.
    if (!header_written) write_header();

    if (s.id) out.Field(fields[0]);
    try {
      std::vector<std::string_view> items;
      for (std::size_t i = 0; i < *n; ++i) items.push_back(fields[id_fields + i]);
      Market m = ReadMarket(items, s);
      // Names from the header record replace any NAME= names parsed from the fields; with no
      // header they are empty and OutcomeLabel numbers the outcomes.
      m.names = names;
      const Repriced r = RepriceMarket(m, target, s, false);
      const market::Measures measures =
          market::Measure(market::ImpliedProbabilities(m.odds), m.winners);
      // Every cell is made before any is written, so a record that fails halfway leaves none.
      std::vector<std::string> cells{Fixed(measures.payout, 6, s)};
      long double sum = 0.0L;
      for (std::size_t i = 0; i < *n; ++i) {
        sum += 1.0L / r.odds[i];
        cells.push_back(r.rounded ? RoundedText(r.rounded->prices[i], s) : OddsText(r.odds[i], s));
      }
      // new_payout is the posted payout when a grid is set, otherwise winners / Σ 1/oᵢ at the
      // repriced odds.
      cells.push_back(Fixed(r.rounded ? r.rounded->payout : m.winners / sum, 6, s));
      for (const std::string& cell : cells) out.Field(cell);
      out.Field("");
    } catch (const InputError& error) {
      // A failed market still fills every column: empty payout, empty odds and empty new_payout,
      // then the message in the error field.
      out.Field("");
      for (std::size_t i = 0; i < *n; ++i) out.Field("");
      out.Field("");
      out.Field(error.Message());
      problem(error.Message());
      status = kExitError;
    }
    out.EndRecord();
  }
  // Input with no records still gets a header line.
  if (!header_written) write_header();
  if (!out.Flush()) return kExitUsage;
  return status;
}

// --- The commands' frame: options, usage, errors.

constexpr unsigned kMarketOptions = kJson | kWinners | kIn | kOut | kDecimals;
constexpr unsigned kRepriceOptions = kMarketOptions | kMethod | kRound | kMode;
// market-batch has no --json; its output is always CSV.
constexpr unsigned kBatchOptions =
    kWinners | kIn | kOut | kDecimals | kMethod | kRound | kMode | kHeader | kOutcomes | kId;

constexpr const char* kMarketHelp =
    "Usage: payoutcalc market [OPTIONS] [NAME=]ODDS [NAME=]ODDS...\n"
    "Payout rate, overround and hold of a market, and its fair odds by six margin methods.\n";
constexpr const char* kRepriceHelp =
    "Usage: payoutcalc reprice [OPTIONS] TARGET [NAME=]ODDS [NAME=]ODDS...\n"
    "The odds at the TARGET payout rate under one method's margin, optionally rounded.\n";
constexpr const char* kBatchHelp =
    "Usage: payoutcalc market-batch [OPTIONS] TARGET [FILE]\n"
    "reprice for every record of a CSV file (or standard input): one market per record.\n";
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

// Usage problems print the message and the command's help to the error stream and return
// kExitUsage. An InputError from the body returns kExitError. --help returns before the positional
// count is checked.
template <unsigned kAllowed>
int RunCommand(const Context& context, Arguments args, const char* help, std::size_t min_positional,
               int (*body)(const Context&, const CommandLine&)) {
  CommandLine line;
  try {
    line = ParseCommandLine(context, args, kAllowed);
    if (line.help) {
      Write(context, help);
      Write(context, kOptionsHelp);
      return kExitOk;
    }
    if (line.positional.size() < min_positional) throw UsageProblem{"too few arguments"};
  } catch (const UsageProblem& problem) {
    PrintProblem(context, "", problem.message);
    std::fputs(help, context.err);
    return kExitUsage;
  }
  try {
    return body(context, line);
  } catch (const InputError& error) {
    PrintError(context, error.Message());
    return kExitError;
  }
}

int Analyse(const Context& context, Arguments args) {
  return RunCommand<kMarketOptions>(context, args, kMarketHelp, 2, RunMarket);
}
int Reprice(const Context& context, Arguments args) {
  return RunCommand<kRepriceOptions>(context, args, kRepriceHelp, 3, RunReprice);
}
int Batch(const Context& context, Arguments args) {
  // RunCommand checks only the minimum, so the lambda rejects more than two positionals (TARGET
  // and FILE). It captures nothing, so it converts to the function pointer RunCommand takes.
  return RunCommand<kBatchOptions>(context, args, kBatchHelp, 1,
                                   [](const Context& c, const CommandLine& l) {
                                     if (l.positional.size() > 2) {
                                       PrintProblem(c, "", "too many arguments");
                                       std::fputs(kBatchHelp, c.err);
                                       return kExitUsage;
                                     }
                                     return RunBatch(c, l);
                                   });
}

constexpr Subcommand kMarketSubcommands[] = {
    {"market", "[OPTIONS] [NAME=]ODDS... (any n >= 2; --help for the options)", "", 0, INT_MAX,
     Analyse, true},
    {"reprice", "[OPTIONS] TARGET [NAME=]ODDS...", "", 0, INT_MAX, Reprice, true},
    {"market-batch", "[OPTIONS] TARGET [FILE]", "", 0, INT_MAX, Batch, true},
};

}  // namespace

// The span views a namespace-scope array, so it stays valid for the whole run.
std::span<const Subcommand> MarketSubcommands() { return kMarketSubcommands; }

}  // namespace payout::cli

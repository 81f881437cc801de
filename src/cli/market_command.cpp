// market: the measures of a market and its fair odds by every margin method side by side.
#include <climits>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/market_common.h"
#include "cli/text_output.h"
#include "market/report.h"

namespace payout::cli {
namespace {

// The options this command takes, one bit each, ORed together; the same mask is handed to
// RunMarketCommand and stored in the kMarketCommand entry below.
constexpr unsigned kAllowed =
    options::kJson | options::kWinners | options::kIn | options::kOut | options::kDecimals;

constexpr std::string_view kUsage =
    "Usage: payoutcalc market [OPTIONS] [NAME=]ODDS [NAME=]ODDS...\n"
    "Payout rate, overround and hold of a market, and its fair odds by six margin methods.\n";

using market::MarketReport;
using market::MethodReport;

// Gives the JSON literal null when the report holds no sure gain; otherwise an object with one
// stake per outcome, their total and the gain.
std::string SureGainJson(const MarketReport& r) {
  if (!r.sure_gain) return "null";
  const market::SureGain& gain = r.sure_gain->values;
  return "{\"stakes\": " + JsonArray(gain.stakes, JsonNumber) +
         ", \"total_stake\": " + JsonNumber(gain.total_stake) +
         ", \"gain\": " + JsonNumber(gain.gain) + "}";
}

// Builds one JSON object from the report: winners, each outcome with its odds and implied
// probability, the measures, the sure gain, then one object per method. Probabilities, fair odds
// and flags appear only for a method whose defined is set.
std::string AnalysisJson(const MarketReport& r, const Settings& s) {
  // Odds in another format than decimal come as texts too: null, with the reason, where the
  // format has no form for them.
  const bool texts = s.out != market::OddsFormat::kDecimal;
  std::string out = "{\"winners\": " + std::to_string(r.winners) + ", \"outcomes\": [";
  for (std::size_t i = 0; i < r.outcomes.size(); ++i) {
    const market::OutcomeReport& o = r.outcomes[i];
    if (i > 0) out += ", ";
    out += "{\"name\": " + JsonString(o.label) + ", \"odds\": " + JsonNumber(o.odds) +
           ", \"implied\": " + JsonNumber(o.implied);
    if (texts) out += ", " + OddsTextJson("odds", o.odds_text);
    out += '}';
  }
  out +=
      "], " + MeasuresJson(r.measures) + ", \"sure_gain\": " + SureGainJson(r) + ", \"methods\": [";
  for (std::size_t c = 0; c < r.methods.size(); ++c) {
    const MethodReport& col = r.methods[c];
    if (c > 0) out += ", ";
    // Appended apart: GCC 12 optimising warns -Wrestrict, wrongly, on "{" + std::string.
    out += '{';
    out += SolveJson(col.solve);
    if (col.defined) {
      out += ", \"probabilities\": " + JsonArray(col.fair, JsonNumber) +
             ", \"fair_odds\": " + JsonArray(col.fair_odds, JsonNumber) + ", \"flagged\": " +
             JsonArray(col.flagged, [](bool f) { return std::string(f ? "true" : "false"); });
      // The text array and the reasons array run parallel to fair_odds: for each outcome exactly
      // one of the two holds a string and the other holds null, so a reader can index both by
      // outcome.
      if (texts) {
        out += ", \"fair_odds_text\": " +
               JsonArray(col.fair_odds_texts,
                         [](const market::WrittenOdds& w) {
                           return w.Ok() ? JsonString(w.text) : std::string("null");
                         }) +
               ", \"fair_odds_text_reasons\": " +
               JsonArray(col.fair_odds_texts, [](const market::WrittenOdds& w) {
                 return w.Ok() ? std::string("null") : JsonString(w.problem);
               });
      }
    }
    out += "}";
  }
  return out + "]}\n";
}

// Table(2) left-aligns the name and formula columns and right-aligns the value and share columns.
std::string MeasureLines(const MarketReport& r) {
  Table table(2);
  for (const market::MeasureRow& row : r.measure_rows) {
    table.Row({row.name, row.formula, row.value, row.share});
  }
  return table.Text();
}

std::string SureGainLines(const MarketReport& r) {
  // An empty string adds nothing to the text output when there is no sure gain.
  if (!r.sure_gain) return "";
  Table table;
  for (const auto& [label, cell] : r.sure_gain->rows) table.Row({"  " + label, cell});
  return "\n" + r.sure_gain->text + "\n" + table.Text();
}

// Lays out a header row (blank corner, "market", then one column per method name), then two
// sections with one row per outcome, then the parameter, iterations and residual rows.
std::string MethodTable(const MarketReport& r) {
  Table table;
  std::vector<std::string> head{"", "market"};
  for (const MethodReport& col : r.methods) head.emplace_back(col.solve.name);
  // A one-cell row gets no padding and its trailing spaces are trimmed, so this prints as a blank
  // line above the header.
  table.Row({""});
  table.Row(std::move(head));
  // A section's cells: the odds, or the probabilities they come from.
  enum class Cells { kOdds, kProbabilities };
  auto section = [&](const char* title, Cells cells) {
    const bool odds = cells == Cells::kOdds;
    table.Row({title});
    for (std::size_t i = 0; i < r.outcomes.size(); ++i) {
      const market::OutcomeReport& o = r.outcomes[i];
      std::vector<std::string> row{"  " + o.label, odds ? o.odds_cell : o.implied_cell};
      for (const MethodReport& col : r.methods) {
        // Each method's cell vectors are indexed by outcome, so they must hold one entry per
        // outcome in r.outcomes.
        row.push_back(odds ? col.fair_odds_cells[i] : col.probability_cells[i]);
      }
      table.Row(std::move(row));
    }
  };
  section("fair odds", Cells::kOdds);
  section("fair probability", Cells::kProbabilities);
  // The second cell stays blank because the market column has no parameter, iteration count or
  // residual.
  std::vector<std::string> parameter{"parameter", ""}, iterations{"iterations", ""},
      residual{"residual", ""};
  for (const MethodReport& col : r.methods) {
    parameter.push_back(col.solve.parameter_cell);
    iterations.push_back(col.iterations_cell);
    residual.push_back(col.residual_cell);
  }
  table.Row(std::move(parameter));
  table.Row(std::move(iterations));
  table.Row(std::move(residual));
  return table.Text();
}

// Under the table: the flag and the cells' notes, then every method's rule, indented under its
// name, and why a method gave no result.
std::string NoteLines(const MarketReport& r) {
  constexpr std::size_t kIndent = 16;
  std::string text = "\n";
  if (!r.flag_note.empty()) text += r.flag_note + "\n";
  for (const std::string& note : r.notes) text += note + "\n";
  for (const MethodReport& col : r.methods) {
    const std::string name(col.solve.name);
    std::string rule = col.rule;
    // Each newline in the rule gets kIndent spaces after it, so later lines line up under the
    // first. The search restarts at p + 1 and skips the spaces it just inserted; for example
    // "a\nb" becomes "a\n", 16 spaces, then "b".
    for (std::size_t p = rule.find('\n'); p != std::string::npos; p = rule.find('\n', p + 1)) {
      rule.insert(p + 1, std::string(kIndent, ' '));
    }
    // The name is padded to kIndent columns, so the rule starts in column 16.
    text += name + std::string(kIndent - name.size(), ' ') + rule + "\n";
    // A method without an Ok result gets an extra indented line with its status and reason.
    if (!col.solve.result.Ok()) {
      text += std::string(kIndent, ' ') + std::string(col.solve.status) + ": " +
              std::string(col.solve.result.reason) + "\n";
    }
  }
  return text;
}

// Builds the report once; the JSON and the text output are both read from that same report.
int RunMarket(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  const MarketReport r = market::ReportMarket(ReadMarket(line.positional, s), ReportFormatOf(s));
  if (s.json) {
    context.out->Write(AnalysisJson(r, s));
    return kExitOk;
  }
  // The text output runs summary, measures, sure gain, method table and notes, in that order.
  context.out->Write(r.summary + "\n" + MeasureLines(r) + SureGainLines(r) + MethodTable(r) +
                     NoteLines(r));
  return kExitOk;
}

int MarketCommand(const Context& context, Arguments args) {
  // Hands the allowed options, the usage text, the count 2 and RunMarket as the body to the shared
  // runner.
  return RunMarketCommand(context, args, kAllowed, kUsage, 2, RunMarket);
}

}  // namespace

extern const Subcommand kMarketCommand{"market", kUsage, 0, INT_MAX, MarketCommand, kAllowed};

}  // namespace payout::cli

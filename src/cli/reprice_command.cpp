// reprice: the odds at a target payout by one method, optionally posted to a grid.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/market_common.h"
#include "cli/text_output.h"
#include "market/reprice_report.h"

namespace payout::cli {
namespace {

// The same mask goes to RunMarketCommand and to the Subcommand entry.
constexpr unsigned kAllowed = options::kJson | options::kWinners | options::kIn | options::kOut |
                              options::kDecimals | options::kMethod | options::kRound |
                              options::kMode;

constexpr std::string_view kUsage =
    "Usage: payoutcalc reprice [OPTIONS] TARGET [NAME=]ODDS [NAME=]ODDS...\n"
    "The odds at the TARGET payout rate under one method's margin, optionally rounded.\n";

using market::RepriceReport;

// The JSON is built as one object: the solve at the target, the target, winners, the measures, the
// fair solve, an outcomes array, and the grid fields when posting. v.fair[i] and v.odds[i] are
// read at each outcome's position, so the repriced vectors must line up with r.outcomes.
std::string RepriceJson(const RepriceReport& r, const Settings& s) {
  const market::RepricedMarket& v = r.repriced;
  // Begun on its own: GCC 12 optimising warns -Wrestrict, wrongly, on "{" + std::string.
  std::string out = "{";
  out += SolveJson(r.at_target) + ", \"target\": " + JsonNumber(r.target) +
         ", \"winners\": " + std::to_string(r.winners) + ", " + MeasuresJson(r.measures) +
         ", \"fair\": {" + SolveJson(r.fair) + "}, \"outcomes\": [";
  for (std::size_t i = 0; i < r.outcomes.size(); ++i) {
    const market::RepricedOutcome& o = r.outcomes[i];
    if (i > 0) out += ", ";
    out += "{\"name\": " + JsonString(o.label) + ", \"odds\": " + JsonNumber(o.odds) +
           ", \"fair_probability\": " + JsonNumber(v.fair[i]) +
           ", \"odds_at_target\": " + JsonNumber(v.odds[i]);
    if (o.posted) out += ", \"posted\": " + JsonString(*o.posted);
    // Only a non-decimal output format adds the texts, since decimal odds are already the numbers
    // above.
    if (s.out != market::OddsFormat::kDecimal) {
      // Texts in the output format, null with the reason where it has no form for them.
      out += ", " + OddsTextJson("odds", o.odds_text);
      out += ", " + OddsTextJson("fair_odds", o.fair_odds_text);
      out += ", " + OddsTextJson("odds_at_target", o.at_target_text);
      if (o.posted_text) out += ", " + OddsTextJson("posted", *o.posted_text);
    }
    out += "}";
  }
  out += "]";
  if (r.posting) {
    // This relies on v.rounded being set whenever a posting was asked for.
    out += ", \"grid\": " + JsonString(r.posting->grid_name) +
           ", \"mode\": " + JsonString(r.posting->mode_name) +
           ", \"posted_payout\": " + JsonNumber(v.rounded->payout);
  }
  return out + "}\n";
}

// The text is laid out as the title, the rule and a blank line, then one table. The table holds
// the head, a row per outcome and the payout, parameter and iterations rows. The flag note and the
// other notes follow, each on its own line.
std::string RepriceTable(const RepriceReport& r) {
  std::string text = r.title + "\n" + r.rule + "\n\n";
  Table table;
  table.Row(r.head);
  for (const market::RepricedOutcome& o : r.outcomes) table.Row(o.cells);
  table.Row(r.payout_row);
  table.Row(r.parameter_row);
  table.Row(r.iterations_row);
  text += table.Text();
  if (!r.flag_note.empty()) text += r.flag_note + "\n";
  for (const std::string& note : r.notes) text += note + "\n";
  return text;
}

int RunReprice(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  // The first positional is the target; every later one is a [NAME=]ODDS item for ReadMarket.
  const market::Real target = ReadTarget(line.positional[0], s);
  const std::vector<std::string_view> items(line.positional.begin() + 1, line.positional.end());
  const market::Market m = ReadMarket(items, s);
  std::optional<market::PostingReport> posting;
  // A posting is prepared only when a grid option was given, using the chosen mode.
  if (s.grid) posting = market::ReportPosting(*s.grid, s.mode);
  // The repricing uses fair probabilities computed from the market itself, and the report is then
  // built from that result and the optional posting.
  const RepriceReport r = market::ReportReprice(
      m, target, s.method,
      market::RepriceAtTarget(m, target, RepriceRequestOf(s, FairProbabilities::kComputed)),
      posting, ReportFormatOf(s));
  context.out->Write(s.json ? RepriceJson(r, s) : RepriceTable(r));
  return kExitOk;
}

int RepriceCommand(const Context& context, Arguments args) {
  return RunMarketCommand(context, args, kAllowed, kUsage, 3, RunReprice);
}

}  // namespace

// Any argument count is accepted here (0 to INT_MAX).
extern const Subcommand kRepriceCommand{"reprice", kUsage, 0, INT_MAX, RepriceCommand, kAllowed};

}  // namespace payout::cli

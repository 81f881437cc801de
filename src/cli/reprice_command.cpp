// reprice: the odds at a target payout by one method, optionally posted to a grid.
#include <climits>
#include <string>
#include <vector>

#include "cli/market_common.h"
#include "cli/text_output.h"

namespace payout::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: payoutcalc reprice [OPTIONS] TARGET [NAME=]ODDS [NAME=]ODDS...\n"
    "The odds at the TARGET payout rate under one method's margin, optionally rounded.\n";

using market::Market;

int RunReprice(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  const market::Real target = ReadTarget(line.positional[0], s);
  const std::vector<std::string_view> items(line.positional.begin() + 1, line.positional.end());
  const Market m = ReadMarket(items, s);
  const market::RepricedMarket r =
      market::RepriceAtTarget(m, target, RepriceRequestOf(s, FairProbabilities::kComputed));
  const market::Measures measures =
      market::Measure(market::ImpliedProbabilities(m.odds), m.winners);
  const std::string method(market::MethodName(s.method));

  if (s.json) {
    // Begun on its own: GCC 12 optimising warns -Wrestrict, wrongly, on "{" + std::string.
    std::string out = "{";
    out += ResultJson(s.method, r.result) + ", \"target\": " + JsonNumber(target) +
           ", \"winners\": " + std::to_string(m.winners) + ", " + MeasuresJson(measures) +
           ", \"fair\": {" + ResultJson(s.method, r.fair_result) + "}, \"outcomes\": [";
    for (std::size_t i = 0; i < m.odds.size(); ++i) {
      if (i > 0) out += ", ";
      out += "{\"name\": " + JsonString(OutcomeLabel(m, i)) +
             ", \"odds\": " + JsonNumber(m.odds[i]) +
             ", \"fair_probability\": " + JsonNumber(r.fair[i]) +
             ", \"odds_at_target\": " + JsonNumber(r.odds[i]);
      if (r.rounded) out += ", \"posted\": " + JsonString(r.rounded->prices[i].Text());
      if (s.out != market::OddsFormat::kDecimal) {
        // Texts in the output format, null with the reason where it has no form for them.
        auto member = [&](const char* name, market::Real odds) {
          const OddsTextJson written = OddsJson(odds, s);
          out += std::string(", \"") + name + "_text\": " + written.text + ", \"" + name +
                 "_text_reason\": " + written.reason;
        };
        member("odds", m.odds[i]);
        member("fair_odds", 1.0L / r.fair[i]);
        member("odds_at_target", r.odds[i]);
        if (r.rounded) member("posted", r.rounded->prices[i].Value());
      }
      out += "}";
    }
    out += "]";
    if (r.rounded) {
      out += ", \"grid\": " + JsonString(market::GridName(*s.grid)) +
             ", \"mode\": " + JsonString(market::RoundingModeName(s.mode)) +
             ", \"posted_payout\": " + JsonNumber(r.rounded->payout);
    }
    context.out->Write(out + "}\n");
    return kExitOk;
  }

  std::string text = method + " at payout " + Fixed(target, 6, s) + " (the market's is " +
                     Fixed(measures.payout, 6, s) + ")\n" + MethodFormula(s.method, m.winners) +
                     "\n\n";
  Table table;
  std::vector<std::string> head{"", "odds", "fair odds", "at " + Fixed(target, 4, s)};
  if (r.rounded) {
    head.push_back(std::string(market::GridName(*s.grid) == "ladder"
                                   ? "ladder"
                                   : "grid " + std::string(market::GridName(*s.grid)) + "dp") +
                   ", " + std::string(market::RoundingModeName(s.mode)));
  }
  table.Row(head);
  OddsCells cells(s);
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    const std::string label = OutcomeLabel(m, i) + ", ";
    std::vector<std::string> row{
        OutcomeLabel(m, i), cells.Odds(m.odds[i], label + head[1]),
        market::IsProbability(r.fair[i]) ? cells.Odds(1.0L / r.fair[i], label + head[2]) : "–!",
        cells.Odds(r.odds[i], label + head[3])};
    if (r.rounded) row.push_back(cells.Rounded(r.rounded->prices[i], label + head[4]));
    table.Row(std::move(row));
  }
  std::vector<std::string> payout{"payout", Fixed(measures.payout, 6, s), Fixed(1.0L, 6, s),
                                  Fixed(r.payout, 6, s)};
  if (r.rounded) payout.push_back(Fixed(r.rounded->payout, 6, s));
  table.Row(std::move(payout));
  table.Row({"parameter", "", ParameterCell(r.fair_result, s.method, s),
             ParameterCell(r.result, s.method, s)});
  table.Row({"iterations", "", std::to_string(r.fair_result.iterations),
             std::to_string(r.result.iterations)});
  text += table.Text();
  bool flagged = false;
  for (const market::Real p : r.fair) flagged = flagged || !market::IsProbability(p);
  if (flagged) text += "! a fair probability is not in (0, 1): flagged, not clamped\n";
  text += cells.Notes();
  context.out->Write(text);
  return kExitOk;
}

int RepriceCommand(const Context& context, Arguments args) {
  constexpr unsigned kAllowed =
      kJson | kWinners | kIn | kOut | kDecimals | kMethod | kRound | kMode;
  return RunMarketCommand(context, args, kAllowed, kUsage, 3, RunReprice);
}

}  // namespace

extern const Subcommand kRepriceCommand{"reprice", kUsage, 0, INT_MAX, RepriceCommand, true};

}  // namespace payout::cli

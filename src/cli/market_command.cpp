// market: the measures of a market and its fair odds by every margin method side by side.
#include <climits>
#include <string>
#include <vector>

#include "cli/market_common.h"
#include "cli/text_output.h"

namespace payout::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: payoutcalc market [OPTIONS] [NAME=]ODDS [NAME=]ODDS...\n"
    "Payout rate, overround and hold of a market, and its fair odds by six margin methods.\n";

using market::Market;
using market::Method;
using market::MethodResult;

struct MethodColumn {
  Method method;
  MethodResult result;
  std::vector<market::Real> fair;
};

std::vector<MethodColumn> RunAllMethods(const std::vector<market::Real>& implied, int winners) {
  std::vector<MethodColumn> columns;
  for (const Method method : market::kAllMethods) {
    MethodColumn column{method, {}, std::vector<market::Real>(implied.size())};
    column.result = market::RemoveMargin(method, implied, winners, column.fair);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::string SureGainJson(const std::vector<market::Real>& implied, const market::Measures& m,
                         int winners) {
  if (!market::HasSureGain(m, winners)) return "null";
  const market::SureGain gain = market::LockInGain(implied, winners);
  return "{\"stakes\": " + JsonArray(gain.stakes, JsonNumber) +
         ", \"total_stake\": " + JsonNumber(gain.total_stake) +
         ", \"gain\": " + JsonNumber(gain.gain) + "}";
}

std::string AnalysisJson(const Market& m, const std::vector<market::Real>& implied,
                         const market::Measures& measures, const std::vector<MethodColumn>& columns,
                         const Settings& s) {
  // Odds in another format than decimal come as texts too: null, with the reason, where the
  // format has no form for them.
  const bool texts = s.out != market::OddsFormat::kDecimal;
  std::string out = "{\"winners\": " + std::to_string(m.winners) + ", \"outcomes\": [";
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    if (i > 0) out += ", ";
    out += "{\"name\": " + JsonString(OutcomeLabel(m, i)) + ", \"odds\": " + JsonNumber(m.odds[i]) +
           ", \"implied\": " + JsonNumber(implied[i]);
    if (texts) {
      const OddsTextJson written = OddsJson(m.odds[i], s);
      out += ", \"odds_text\": " + written.text + ", \"odds_text_reason\": " + written.reason;
    }
    out += '}';
  }
  out += "], " + MeasuresJson(measures) +
         ", \"sure_gain\": " + SureGainJson(implied, measures, m.winners) + ", \"methods\": [";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const MethodColumn& col = columns[c];
    if (c > 0) out += ", ";
    // Appended apart: GCC 12 optimising warns -Wrestrict, wrongly, on "{" + std::string.
    out += '{';
    out += ResultJson(col.method, col.result);
    if (col.result.status != market::Status::kUndefined) {
      out += ", \"probabilities\": " + JsonArray(col.fair, JsonNumber) + ", \"fair_odds\": " +
             JsonArray(col.fair, [](market::Real p) { return JsonNumber(1.0L / p); }) +
             ", \"flagged\": " + JsonArray(col.fair, [](market::Real p) {
               return std::string(market::IsProbability(p) ? "false" : "true");
             });
      if (texts) {
        out += ", \"fair_odds_text\": " +
               JsonArray(col.fair, [&](market::Real p) { return OddsJson(1.0L / p, s).text; }) +
               ", \"fair_odds_text_reasons\": " +
               JsonArray(col.fair, [&](market::Real p) { return OddsJson(1.0L / p, s).reason; });
      }
    }
    out += "}";
  }
  return out + "]}\n";
}

std::string MeasureLines(const market::Measures& m, int winners, const Settings& s) {
  const bool one = winners == 1;
  Table table(2);
  // Built by appending, for the same false -Wrestrict of GCC 12 as above.
  auto percent = [&](market::Real v) {
    std::string text = "(";
    text += Fixed(100.0L * v, 2, s);
    return text + "%)";
  };
  table.Row({"booksum", "Σ = Σ 1/oᵢ", Fixed(m.booksum, 6, s), ""});
  table.Row({"payout", one ? "1/Σ" : "k/Σ", Fixed(m.payout, 6, s), percent(m.payout)});
  table.Row(
      {"overround", one ? "Σ − 1" : "Σ/k − 1", Fixed(m.overround, 6, s), percent(m.overround)});
  table.Row({"hold", one ? "1 − 1/Σ" : "1 − k/Σ", Fixed(m.hold, 6, s), percent(m.hold)});
  return table.Text();
}

std::string SureGainLines(const Market& m, const std::vector<market::Real>& implied,
                          const market::Measures& measures, const Settings& s) {
  if (!market::HasSureGain(measures, m.winners)) return "";
  const market::SureGain gain = market::LockInGain(implied, m.winners);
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

int RunMarket(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  const Market m = ReadMarket(line.positional, s);
  const std::vector<market::Real> implied = market::ImpliedProbabilities(m.odds);
  const market::Measures measures = market::Measure(implied, m.winners);
  const std::vector<MethodColumn> columns = RunAllMethods(implied, m.winners);
  if (s.json) {
    context.out->Write(AnalysisJson(m, implied, measures, columns, s));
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
  bool any_flag = false;
  OddsCells cells(s);
  // A section's cells: the odds, or the probabilities they come from.
  enum class Cells { kOdds, kProbabilities };
  auto section = [&](const char* title, Cells cells_of) {
    const bool as_odds = cells_of == Cells::kOdds;
    table.Row({title});
    for (std::size_t i = 0; i < m.odds.size(); ++i) {
      std::vector<std::string> row{"  " + OutcomeLabel(m, i)};
      const std::string label = OutcomeLabel(m, i);
      row.push_back(as_odds ? cells.Odds(m.odds[i], label + ", market") : Fixed(implied[i], 6, s));
      for (const MethodColumn& col : columns) {
        if (col.result.status == market::Status::kUndefined) {
          row.emplace_back("–");
          continue;
        }
        const market::Real p = col.fair[i];
        const bool flagged = !market::IsProbability(p);
        any_flag = any_flag || flagged;
        if (as_odds) {
          row.push_back(
              flagged ? "–!"
                      : cells.Odds(1.0L / p,
                                   label + ", " + std::string(market::MethodName(col.method))));
        } else {
          row.push_back(Fixed(p, 6, s) + (flagged ? "!" : ""));
        }
      }
      table.Row(std::move(row));
    }
  };
  section("fair odds", Cells::kOdds);
  section("fair probability", Cells::kProbabilities);
  std::vector<std::string> parameter{"parameter", ""}, iterations{"iterations", ""},
      residual{"residual", ""};
  for (const MethodColumn& col : columns) {
    parameter.push_back(ParameterCell(col.result, col.method, s));
    const bool undefined = col.result.status == market::Status::kUndefined;
    iterations.push_back(undefined ? "–" : std::to_string(col.result.iterations));
    residual.push_back(undefined ? "–" : Significant(col.result.residual, 2, s));
  }
  table.Row(std::move(parameter));
  table.Row(std::move(iterations));
  table.Row(std::move(residual));
  text += table.Text();

  text += "\n";
  if (any_flag) text += "! not a probability in (0, 1): flagged, not clamped\n";
  text += cells.Notes();
  for (const MethodColumn& col : columns) {
    const std::string name(market::MethodName(col.method));
    std::string formula = MethodFormula(col.method, m.winners);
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
  context.out->Write(text);
  return kExitOk;
}

int MarketCommand(const Context& context, Arguments args) {
  constexpr unsigned kAllowed = kJson | kWinners | kIn | kOut | kDecimals;
  return RunMarketCommand(context, args, kAllowed, kUsage, 2, RunMarket);
}

}  // namespace

extern const Subcommand kMarketCommand{"market", kUsage, 0, INT_MAX, MarketCommand, true};

}  // namespace payout::cli

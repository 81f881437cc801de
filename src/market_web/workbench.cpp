// The market workbench's one call, analyse(query): the page's fields in (the texts of the
// options of payoutcalc reprice), every text of its tables out, taken from the same reports as
// payoutcalc market and reprice write theirs from, so the page holds no number formatting of
// its own. Problems come back per field, in payoutcalc's words: a bad option value as its
// command line refuses it, odds or a target it cannot read with the full stop its error line
// ends with.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/market_text.h"
#include "market/odds_format.h"
#include "market/report.h"
#include "market/report_cells.h"
#include "market/reprice.h"
#include "market/reprice_report.h"
#include "market/rounding.h"
#include "options/table.h"
#include "rules/error_text.h"

namespace payout::market_web {
namespace {

using emscripten::val;
using market::InputError;
using market::Market;
using market::Real;
using Options = options::Values;

// The page writes numbers with a point, as payoutcalc does in the C locale.
constexpr char kSeparator = '.';

// A field of the query: absent (undefined or null) means the option's default.
std::optional<std::string> Field(const val& query, const char* name) {
  const val v = query[name];
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  return v.as<std::string>();
}

// The page's fields that are options of payoutcalc reprice, each named as its option without
// the dashes, in the order their problems are listed.
constexpr std::string_view kOptionFields[] = {"winners", "decimals", "in",  "out",
                                              "method",  "round",    "mode"};
constexpr unsigned kFieldOptions = options::kWinners | options::kDecimals | options::kIn |
                                   options::kOut | options::kMethod | options::kRound |
                                   options::kMode;

// Reads every option the query holds, as payoutcalc reads it; a bad one is reported beside its
// field, in payoutcalc's words, and leaves the default in place.
void ReadOptions(const val& query, Options& o, val& errors) {
  for (const std::string_view field : kOptionFields) {
    const std::string name(field);
    const auto v = Field(query, name.c_str());
    if (!v) continue;
    const options::Rule* rule = options::Find("--" + name, kFieldOptions);
    if (!rule->read(*v, o)) errors.set(name, rule->refusal(rule->name, *v));
  }
}

bool AllGood(const val& errors, std::initializer_list<const char*> fields) {
  for (const char* field : fields) {
    if (errors.hasOwnProperty(field)) return false;
  }
  return true;
}

// The market text's items: separated by commas or line breaks, as the shell separates
// payoutcalc's arguments. Blanks around an item and around its '=' are not part of it, and an
// empty item (a trailing comma, a blank line) is no outcome. Each item is then read as
// payoutcalc reads an argument.
std::vector<std::string> SplitItems(std::string_view text) {
  auto trim = [](std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
  };
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(",\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = trim(text.substr(start, end - start));
    if (!item.empty()) {
      if (const auto eq = item.find('='); eq != std::string_view::npos) {
        items.push_back(std::string(trim(item.substr(0, eq))) + "=" +
                        std::string(trim(item.substr(eq + 1))));
      } else {
        items.emplace_back(item);
      }
    }
    start = end + 1;
  }
  return items;
}

val Strings(const std::vector<std::string>& texts) {
  val array = val::array();
  for (const std::string& text : texts) array.call<void>("push", text);
  return array;
}

template <class Range, class Fn>
val Array(const Range& range, Fn fn) {
  val array = val::array();
  for (const auto& item : range) array.call<void>("push", fn(item));
  return array;
}

val Number(Real value) { return val(static_cast<double>(value)); }

market::ReportFormat FormatOf(const Options& o) { return {o.out, o.decimals, kSeparator}; }

val SureGainOf(const market::MarketReport& r) {
  if (!r.sure_gain) return val::null();
  val out = val::object();
  out.set("text", r.sure_gain->text);
  out.set("rows", Array(r.sure_gain->rows, [](const std::array<std::string, 2>& row) {
            return Strings({row[0], row[1]});
          }));
  return out;
}

// payoutcalc market: the measures, and every method's fair odds and probabilities.
val Analysis(const Market& m, const Options& o) {
  const market::MarketReport r = market::ReportMarket(m, FormatOf(o));
  val out = val::object();
  out.set("summary", r.summary);
  out.set("measures", Array(r.measure_rows, [](const market::MeasureRow& row) {
            return Strings({row.name, row.formula, row.value, row.share});
          }));
  out.set("sureGain", SureGainOf(r));
  out.set("outcomes", Array(r.outcomes, [](const market::OutcomeReport& outcome) {
            val v = val::object();
            v.set("label", outcome.label);
            v.set("odds", outcome.odds_cell);
            v.set("implied", outcome.implied_cell);
            return v;
          }));
  out.set("impliedValues", Array(r.outcomes, [](const market::OutcomeReport& outcome) {
            return Number(outcome.implied);
          }));
  out.set("methods", Array(r.methods, [](const market::MethodReport& method) {
            val column = val::object();
            column.set("name", std::string(method.solve.name));
            column.set("defined", method.defined);
            column.set("status", std::string(method.solve.status));
            column.set("reason", std::string(method.solve.result.reason));
            column.set("ok", method.solve.result.Ok());
            column.set("rule", method.rule);
            column.set("parameter", method.solve.parameter_cell);
            column.set("iterations", method.iterations_cell);
            column.set("residual", method.residual_cell);
            column.set("fairOdds", Strings(method.fair_odds_cells));
            column.set("probabilities", Strings(method.probability_cells));
            column.set("values", Array(method.fair, Number));
            return column;
          }));
  out.set("flagNote", r.flag_note.empty() ? val::null() : val(r.flag_note));
  out.set("notes", Strings(r.notes));
  return out;
}

// payoutcalc reprice: the odds at the target by one method, and posted to a grid. A problem
// goes beside the field it comes from: the target (no odds reach it), the method (it does not
// apply or does not converge) or the grid (a price it cannot post).
val Repricing(const Market& m, Real target, const Options& o, val& errors) {
  market::RepricedMarket r;
  try {
    r = market::RepriceAtTarget(m, target, {o.method, std::nullopt, o.mode, true, kSeparator});
  } catch (const InputError& error) {
    const std::string& text = error.Message();
    const bool about_target = text.starts_with("target payout") || text.starts_with("outcome ");
    errors.set(about_target ? "target" : "method", ErrorBoxText(text));
    return val::null();
  }
  std::optional<market::PostingReport> posting;
  if (o.grid) {
    try {
      r.rounded = market::RoundToGrid(r.odds, m.winners, target, *o.grid, o.mode);
    } catch (const InputError& error) {
      errors.set("round", ErrorBoxText(error.Message()));
      return val::null();
    }
    posting = market::ReportPosting(*o.grid, o.mode);
  }
  const market::RepriceReport report =
      market::ReportReprice(m, target, o.method, std::move(r), posting, FormatOf(o));

  val out = val::object();
  out.set("title", report.title);
  out.set("rule", report.rule);
  out.set("head", Strings(report.head));
  out.set("rows", Array(report.outcomes, [](const market::RepricedOutcome& outcome) {
            return Strings(outcome.cells);
          }));
  out.set("payout", Strings(report.payout_row));
  out.set("parameter", Strings(report.parameter_row));
  out.set("iterations", Strings(report.iterations_row));
  out.set("postedPayout", report.posting ? val(report.payout_row.back()) : val::null());
  out.set("flagNote", report.flag_note.empty() ? val::null() : val(report.flag_note));
  out.set("notes", Strings(report.notes));
  return out;
}

// analyse({odds, target, winners, in, out, decimals, method, round, mode}), every field a text
// as the page's form holds it (absent: payoutcalc's default; no target: no repricing) ->
// {errors: {field: message}, market: analysis or null, reprice: repricing or null}.
val Analyse(val query) {
  val errors = val::object();
  val result = val::object();
  result.set("errors", errors);
  result.set("market", val::null());
  result.set("reprice", val::null());
  Options o;
  ReadOptions(query, o, errors);

  std::optional<Real> target;
  if (const auto text = Field(query, "target")) {
    try {
      target = market::ReadTarget(*text, kSeparator);
    } catch (const InputError& error) {
      errors.set("target", ErrorBoxText(error.Message()));
    }
  }
  // The market's table needs only the options that read and write odds.
  if (!AllGood(errors, {"winners", "in", "out", "decimals"})) return result;

  const std::vector<std::string> texts = SplitItems(Field(query, "odds").value_or(""));
  const std::vector<std::string_view> items(texts.begin(), texts.end());
  Market m;
  try {
    m = market::ReadMarket(items, o.in, o.winners, kSeparator);
  } catch (const InputError& error) {
    // Validate checks the number of winners last, against the outcomes read.
    errors.set(error.Message().starts_with("winners ") ? "winners" : "odds",
               ErrorBoxText(error.Message()));
    return result;
  }
  result.set("market", Analysis(m, o));
  if (target && AllGood(errors, {"method", "round", "mode"})) {
    result.set("reprice", Repricing(m, *target, o, errors));
  }
  return result;
}

}  // namespace
}  // namespace payout::market_web

EMSCRIPTEN_BINDINGS(payout_market) {
  emscripten::function("analyse", &payout::market_web::Analyse);
}

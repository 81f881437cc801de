// The market workbench's one call, analyse(query): the page's fields in (the texts of the
// options of payoutcalc reprice), every text of its tables out, written by the same functions
// as payoutcalc market and reprice write theirs, so the page holds no number formatting of its
// own. Problems come back per field, in payoutcalc's words: a value it cannot take with the full
// stop its error line ends with, an option it does not know as its usage line says it.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/market_text.h"
#include "market/odds_format.h"
#include "market/reprice.h"
#include "market/rounding.h"
#include "rules/error_text.h"

namespace payout::market_web {
namespace {

using emscripten::val;
using market::InputError;
using market::Market;
using market::Method;
using market::MethodResult;
using market::OddsFormat;
using market::Real;

// The page writes numbers with a point, as payoutcalc does in the C locale.
constexpr char kSeparator = '.';

struct Options {
  int winners = 1;
  OddsFormat in = OddsFormat::kDecimal;
  OddsFormat out = OddsFormat::kDecimal;
  int decimals = 3;
  Method method = Method::kMultiplicative;
  std::optional<market::Grid> grid;
  market::RoundingMode mode = market::RoundingMode::kNearest;
};

// A field of the query: absent (undefined or null) means the option's default.
std::optional<std::string> Field(const val& query, const char* name) {
  const val v = query[name];
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  return v.as<std::string>();
}

std::string BadValue(std::string_view option, std::string_view text) {
  return "bad value for --" + std::string(option) + ": '" + std::string(text) + "'";
}

// As payoutcalc reads a count: digits only, within [low, high].
bool ReadCount(std::string_view text, long low, long high, long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Reads every option the query holds; a bad one is reported beside its field and leaves the
// default in place.
void ReadOptions(const val& query, Options& o, val& errors) {
  auto fail = [&](const char* field, const std::string& message) { errors.set(field, message); };
  long number = 0;
  if (const auto v = Field(query, "winners")) {
    if (ReadCount(*v, 1, INT_MAX - 1, number)) {
      o.winners = static_cast<int>(number);
    } else {
      fail("winners", BadValue("winners", *v));
    }
  }
  if (const auto v = Field(query, "decimals")) {
    if (ReadCount(*v, 0, 18, number)) {
      o.decimals = static_cast<int>(number);
    } else {
      fail("decimals", BadValue("decimals", *v));
    }
  }
  for (const char* name : {"in", "out"}) {
    if (const auto v = Field(query, name)) {
      const auto format = market::ParseOddsFormat(*v);
      if (format) {
        (std::string_view(name) == "in" ? o.in : o.out) = *format;
      } else {
        fail(name, BadValue(name, *v));
      }
    }
  }
  if (const auto v = Field(query, "method")) {
    if (const auto method = market::ParseMethod(*v)) {
      o.method = *method;
    } else {
      fail("method", BadValue("method", *v));
    }
  }
  if (const auto v = Field(query, "round"); v && *v != "none") {
    if (const auto grid = market::ParseGrid(*v)) {
      o.grid = *grid;
    } else {
      fail("round", BadValue("round", *v));
    }
  }
  if (const auto v = Field(query, "mode")) {
    if (const auto mode = market::ParseRoundingMode(*v)) {
      o.mode = *mode;
    } else {
      fail("mode", BadValue("mode", *v));
    }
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

std::string Fixed(Real value, int decimals) {
  return market::FormatDecimals(value, decimals, kSeparator);
}

val Strings(const std::vector<std::string>& texts) {
  val array = val::array();
  for (const std::string& text : texts) array.call<void>("push", text);
  return array;
}

// The cells of odds in the output format, as payoutcalc's tables write them: a cell the format
// cannot hold is "–", with a note naming what it held and why.
class OddsCells {
 public:
  explicit OddsCells(const Options& o) : o_(o) {}
  std::string Odds(Real odds, const std::string& where) {
    if (!(odds > 1.0L) || !std::isfinite(odds)) return "–";
    return Cell(market::FormatOdds(odds, o_.out, o_.decimals, kSeparator), where);
  }
  std::string Rounded(const market::Price& price, const std::string& where) {
    if (o_.out == OddsFormat::kDecimal) return price.Text(kSeparator);
    return Cell(market::FormatOdds(price.Value(), o_.out, o_.decimals, kSeparator), where);
  }
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  std::string Cell(const market::WrittenOdds& written, const std::string& where) {
    if (written.Ok()) return written.text;
    notes_.push_back("– " + where + ": " + written.problem);
    return "–";
  }
  const Options& o_;
  std::vector<std::string> notes_;
};

val MeasureRows(const market::Measures& m, int winners) {
  const bool one = winners == 1;
  auto row = [](const char* name, const char* formula, Real value, bool percent) {
    std::string share;
    if (percent) share = "(" + Fixed(100.0L * value, 2) + "%)";
    return Strings({name, formula, Fixed(value, 6), share});
  };
  val rows = val::array();
  rows.call<void>("push", row("booksum", "Σ = Σ 1/oᵢ", m.booksum, false));
  rows.call<void>("push", row("payout", one ? "1/Σ" : "k/Σ", m.payout, true));
  rows.call<void>("push", row("overround", one ? "Σ − 1" : "Σ/k − 1", m.overround, true));
  rows.call<void>("push", row("hold", one ? "1 − 1/Σ" : "1 − k/Σ", m.hold, true));
  return rows;
}

val SureGainOf(const Market& m, const std::vector<Real>& implied,
               const market::Measures& measures) {
  if (!market::HasSureGain(measures, m.winners)) return val::null();
  const market::SureGain gain = market::LockInGain(implied, m.winners);
  val out = val::object();
  out.set("text", "payout above 1: the booksum is below " + std::to_string(m.winners) +
                      ", so staking 1/oᵢ on every outcome returns 1 per winner whatever happens.");
  val rows = val::array();
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    rows.call<void>("push",
                    Strings({"stake on " + market::OutcomeName(m, i), Fixed(gain.stakes[i], 6)}));
  }
  rows.call<void>("push", Strings({"total stake", Fixed(gain.total_stake, 6)}));
  rows.call<void>("push", Strings({"sure gain", Fixed(gain.gain, 6)}));
  out.set("rows", rows);
  return out;
}

// payoutcalc market: the measures, and every method's fair odds and probabilities.
val Analysis(const Market& m, const Options& o) {
  const std::vector<Real> implied = market::ImpliedProbabilities(m.odds);
  const market::Measures measures = market::Measure(implied, m.winners);
  const std::size_t n = m.odds.size();
  OddsCells cells(o);
  val out = val::object();
  out.set("summary", std::to_string(n) + " outcomes, " + std::to_string(m.winners) +
                         (m.winners == 1 ? " winner" : " winners") + "; πᵢ = 1/oᵢ");
  out.set("measures", MeasureRows(measures, m.winners));
  out.set("sureGain", SureGainOf(m, implied, measures));

  val outcomes = val::array();
  val implied_values = val::array();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string label = market::OutcomeName(m, i);
    val outcome = val::object();
    outcome.set("label", label);
    outcome.set("odds", cells.Odds(m.odds[i], label + ", market"));
    outcome.set("implied", Fixed(implied[i], 6));
    outcomes.call<void>("push", outcome);
    implied_values.call<void>("push", static_cast<double>(implied[i]));
  }
  out.set("outcomes", outcomes);
  out.set("impliedValues", implied_values);

  bool any_flag = false;
  val methods = val::array();
  for (const Method method : market::kAllMethods) {
    std::vector<Real> fair(n);
    const MethodResult r = market::RemoveMargin(method, implied, m.winners, fair);
    const std::string name(market::MethodName(method));
    const bool defined = r.status != market::Status::kUndefined;
    val column = val::object();
    column.set("name", name);
    column.set("defined", defined);
    column.set("status", std::string(market::StatusName(r.status)));
    column.set("reason", std::string(r.reason));
    column.set("ok", r.Ok());
    column.set("rule", market::RuleText(method, m.winners));
    column.set("parameter", market::ParameterText(r, method, kSeparator));
    column.set("iterations", defined ? std::to_string(r.iterations) : "–");
    column.set("residual", defined ? market::FormatSignificant(r.residual, 2, kSeparator) : "–");
    std::vector<std::string> fair_odds, probabilities;
    val values = val::array();
    for (std::size_t i = 0; i < n; ++i) {
      if (!defined) {
        fair_odds.emplace_back("–");
        probabilities.emplace_back("–");
        continue;
      }
      const bool flagged = !market::IsProbability(fair[i]);
      any_flag = any_flag || flagged;
      fair_odds.push_back(
          flagged ? "–!" : cells.Odds(1.0L / fair[i], market::OutcomeName(m, i) + ", " + name));
      probabilities.push_back(Fixed(fair[i], 6) + (flagged ? "!" : ""));
      values.call<void>("push", static_cast<double>(fair[i]));
    }
    column.set("fairOdds", Strings(fair_odds));
    column.set("probabilities", Strings(probabilities));
    column.set("values", values);
    methods.call<void>("push", column);
  }
  out.set("methods", methods);
  out.set("flagNote",
          any_flag ? val("! not a probability in (0, 1): flagged, not clamped") : val::null());
  out.set("notes", Strings(cells.Notes()));
  return out;
}

std::string GridHeading(market::Grid grid, market::RoundingMode mode) {
  const std::string name(market::GridName(grid));
  return (name == "ladder" ? name : "grid " + name + "dp") + ", " +
         std::string(market::RoundingModeName(mode));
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
  if (o.grid) {
    try {
      r.rounded = market::RoundToGrid(r.odds, m.winners, target, *o.grid, o.mode);
    } catch (const InputError& error) {
      errors.set("round", ErrorBoxText(error.Message()));
      return val::null();
    }
  }
  const market::Measures measures =
      market::Measure(market::ImpliedProbabilities(m.odds), m.winners);
  const std::string method(market::MethodName(o.method));

  val out = val::object();
  out.set("title", method + " at payout " + Fixed(target, 6) + " (the market's is " +
                       Fixed(measures.payout, 6) + ")");
  out.set("rule", market::RuleText(o.method, m.winners));
  std::vector<std::string> head{"", "odds", "fair odds", "at " + Fixed(target, 4)};
  if (r.rounded) head.push_back(GridHeading(*o.grid, o.mode));
  out.set("head", Strings(head));

  OddsCells cells(o);
  bool flagged = false;
  val rows = val::array();
  for (std::size_t i = 0; i < m.odds.size(); ++i) {
    const std::string name = market::OutcomeName(m, i);
    const std::string label = name + ", ";
    const bool probability = market::IsProbability(r.fair[i]);
    flagged = flagged || !probability;
    std::vector<std::string> row{name, cells.Odds(m.odds[i], label + head[1]),
                                 probability ? cells.Odds(1.0L / r.fair[i], label + head[2]) : "–!",
                                 cells.Odds(r.odds[i], label + head[3])};
    if (r.rounded) row.push_back(cells.Rounded(r.rounded->prices[i], label + head[4]));
    rows.call<void>("push", Strings(row));
  }
  out.set("rows", rows);
  std::vector<std::string> payout{"payout", Fixed(measures.payout, 6), Fixed(1.0L, 6),
                                  Fixed(r.payout, 6)};
  if (r.rounded) payout.push_back(Fixed(r.rounded->payout, 6));
  out.set("payout", Strings(payout));
  out.set("parameter",
          Strings({"parameter", "", market::ParameterText(r.fair_result, o.method, kSeparator),
                   market::ParameterText(r.result, o.method, kSeparator)}));
  out.set("iterations", Strings({"iterations", "", std::to_string(r.fair_result.iterations),
                                 std::to_string(r.result.iterations)}));
  out.set("postedPayout", r.rounded ? val(Fixed(r.rounded->payout, 6)) : val::null());
  out.set("flagNote", flagged ? val("! a fair probability is not in (0, 1): flagged, not clamped")
                              : val::null());
  out.set("notes", Strings(cells.Notes()));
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

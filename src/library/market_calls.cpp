// measures, devig, reprice and convert_odds over arrays of markets.
#include <cmath>
#include <limits>
#include <vector>

#include "library/fast_multiplicative.h"
#include "library/market_calls.h"
#include "library/number_text.h"
#include "market/market.h"
#include "market/market_text.h"
#include "market/reprice.h"
#include "options/table.h"

namespace payout::library {

using market::InputError;
using market::OddsFormat;
using market::Real;

namespace {

// NaN marks every cell of a market that got no answer when the call goes on past it with
// OnError::kNan.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Why a number is no odds of `format`: ReadOdds's message for the number's text.
std::string FigureProblem(double value, OddsFormat format) {
  // The number is written as NumberText writes it and read back as a text of `format`, so a
  // rejected figure gets the same message its text would get; when that text reads without error,
  // the message falls back to naming the format and the number as out of range.
  try {
    market::ReadOdds(NumberText(value), format);
  } catch (const InputError& error) {
    return error.Message();
  }
  return std::string(market::OddsFormatName(format)) + " odds '" + NumberText(value) +
         "' are out of range";
}

// One value of `odds` at `index` as decimal odds; false with the reason.
bool ReadOne(const MarketOdds& odds, std::size_t index, Real& value, std::string& problem) {
  // Numbers take precedence when both arrays are given; `index` is already flat, so the caller
  // does the row-major arithmetic.
  if (odds.values != nullptr) {
    if (market::OddsOfFigure(odds.values[index], odds.format, value)) return true;
    problem = FigureProblem(odds.values[index], odds.format);
    return false;
  }
  try {
    value = market::ReadOdds(odds.texts[index], odds.format, odds.separator);
    return true;
  } catch (const InputError& error) {
    problem = error.Message();
    return false;
  }
}

// Market `m`'s odds into `row` (outcomes long); false with the reason, as ReadMarket words it.
bool ReadRow(const MarketOdds& odds, std::size_t m, std::span<Real> row, std::string& problem) {
  for (std::size_t i = 0; i < odds.outcomes; ++i) {
    // The cell of outcome i in market m is m * outcomes + i: with 3 outcomes, market 2, outcome 1
    // is cell 7, and its problem is prefixed "outcome 2: ", counting from one.
    if (!ReadOne(odds, m * odds.outcomes + i, row[i], problem)) {
      problem = "outcome " + std::to_string(i + 1) + ": " + problem;
      return false;
    }
  }
  return true;
}

// Keeps market `m`'s problem; true when the loop goes on.
bool Note(Problems& problems, OnError on_error, std::size_t markets, std::size_t m,
          std::string reason) {
  // Every problem is counted, but only the first keeps its market and reason. Under kStop this
  // returns before `reasons` is sized, so it stays empty; under kNan it is sized on the first
  // problem, leaving "" for every market that was or will be answered.
  if (problems.count++ == 0) {
    problems.first = m;
    problems.first_reason = reason;
  }
  if (on_error == OnError::kStop) return false;
  if (problems.reasons.size() != markets) problems.reasons.resize(markets);
  problems.reasons[m] = std::move(reason);
  return true;
}

// A Problems reused from an earlier call is reset, so nothing carries over.
void Start(Problems& problems) { problems = Problems(); }

void Fill(double* row, std::size_t n, double value) {
  // A null array means the caller did not ask for that output.
  if (row == nullptr) return;
  for (std::size_t i = 0; i < n; ++i) row[i] = value;
}

// Whether a devig call asks for the probabilities and nothing else.
bool OnlyProbabilities(const DevigOut& out) noexcept {
  // Any other output makes Devig take the Real path, since the fast path writes probabilities
  // alone.
  return out.probabilities != nullptr && out.fair_odds == nullptr && out.flagged == nullptr &&
         out.parameter == nullptr && out.iterations == nullptr && out.residual == nullptr &&
         out.status == nullptr;
}

}  // namespace

std::array<std::string_view, 6> MethodNames() noexcept {
  return market::NamesOf(market::MethodTable());
}

std::vector<std::string_view> OptionKeywords() {
  std::vector<std::string_view> keywords;
  // Rules without a keyword have no package spelling and are left out.
  for (const options::Rule& rule : options::Rules()) {
    if (!rule.keyword.empty()) keywords.push_back(rule.keyword);
  }
  return keywords;
}

std::array<std::string_view, 6> OddsFormatNames() noexcept {
  return market::NamesOf(market::kOddsFormats);
}

std::optional<std::string> ShapeProblem(const MarketOdds& odds) {
  // The checks run in this order and only the first failure is reported. With zero markets,
  // missing arrays are not a problem.
  if (odds.values == nullptr && odds.texts == nullptr && odds.markets > 0) {
    return "no odds were given";
  }
  if (odds.values != nullptr && odds.format == OddsFormat::kFractional) {
    return "fractional odds are texts (\"5/4\"), not numbers";
  }
  if (odds.outcomes < 2) {
    return "a market needs at least two outcomes, got " + std::to_string(odds.outcomes);
  }
  // winners < 1 is tested first, so the cast only ever sees a positive count; with 3 outcomes only
  // 1 or 2 pass.
  if (odds.winners < 1 || static_cast<std::size_t>(odds.winners) >= odds.outcomes) {
    return "winners " + std::to_string(odds.winners) + " is not between 1 and " +
           std::to_string(odds.outcomes - 1);
  }
  return std::nullopt;
}

void Measures(const MarketOdds& odds, const MeasuresOut& out, OnError on_error,
              Problems& problems) {
  Start(problems);
  const std::size_t n = odds.outcomes;
  // The row is read as odds and then turned into implied probabilities in place, so one buffer
  // serves every market.
  std::vector<Real> row(n);
  std::string problem;
  for (std::size_t m = 0; m < odds.markets; ++m) {
    // With kNan a failed market writes these NaNs into every requested output. With kStop the call
    // returns first, leaving this market's cells and all later ones untouched.
    double booksum = kNan, payout = kNan, overround = kNan, hold = kNan;
    if (ReadRow(odds, m, row, problem)) {
      market::ImpliedProbabilities(row, row);
      const market::Measures measures = market::Measure(row, odds.winners);
      booksum = static_cast<double>(measures.booksum);
      payout = static_cast<double>(measures.payout);
      overround = static_cast<double>(measures.overround);
      hold = static_cast<double>(measures.hold);
    } else if (!Note(problems, on_error, odds.markets, m, std::move(problem))) {
      return;
    }
    if (out.booksum != nullptr) out.booksum[m] = booksum;
    if (out.payout != nullptr) out.payout[m] = payout;
    if (out.overround != nullptr) out.overround[m] = overround;
    if (out.hold != nullptr) out.hold[m] = hold;
  }
}

void Devig(const MarketOdds& odds, market::Method method, const DevigOut& out, OnError on_error,
           Problems& problems) {
  Start(problems);
  const std::size_t n = odds.outcomes;
  std::vector<Real> row(n), fair(n);
  std::string problem;
  // The probabilities alone of the multiplicative method over decimal numbers come from doubles
  // wherever those can vouch for the digits; each market they cannot goes the long way below.
  const bool in_doubles = method == market::Method::kMultiplicative && odds.values != nullptr &&
                          odds.format == market::OddsFormat::kDecimal && OnlyProbabilities(out);
  const std::size_t cells = odds.markets * n;
  for (std::size_t m = 0; m < odds.markets; ++m) {
    if (in_doubles) {
      // The spans run from market m to the end of both arrays. The returned count of leading
      // markets answered moves m onto the first one the doubles could not vouch for, which the
      // Real path below answers; the loop's increment then resumes the fast path. With 5 markets
      // and 3 answered, market 3 goes the long way and market 4 goes back to doubles.
      m += MultiplicativeMarketsInDoubles({odds.values + m * n, cells - m * n}, n, odds.winners,
                                          {out.probabilities + m * n, cells - m * n});
      if (m == odds.markets) break;
    }
    const std::size_t at = m * n;
    market::MethodResult result;
    bool answered = false;
    // kNoMarket is reported only for rows that could not be read. A method's refusal still reports
    // its own status.
    std::uint8_t status = kNoMarket;
    if (ReadRow(odds, m, row, problem)) {
      market::ImpliedProbabilities(row, row);
      result = market::RemoveMargin(method, row, odds.winners, fair);
      status = static_cast<std::uint8_t>(result.status);
      answered = result.Ok();
      if (!answered) problem = market::Refusal(method, result);
    }
    // The status is written before Note, so even the market that stops a kStop call has its
    // status.
    if (out.status != nullptr) out.status[m] = status;
    if (!answered) {
      if (!Note(problems, on_error, odds.markets, m, std::move(problem))) return;
      Fill(out.probabilities ? out.probabilities + at : nullptr, n, kNan);
      Fill(out.fair_odds ? out.fair_odds + at : nullptr, n, kNan);
      if (out.flagged != nullptr) std::fill_n(out.flagged + at, n, std::uint8_t{0});
      if (out.parameter != nullptr) out.parameter[m] = kNan;
      if (out.iterations != nullptr) out.iterations[m] = 0;
      if (out.residual != nullptr) out.residual[m] = kNan;
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const Real p = fair[i];
      if (out.probabilities != nullptr) out.probabilities[at + i] = static_cast<double>(p);
      if (out.fair_odds != nullptr) out.fair_odds[at + i] = static_cast<double>(1.0L / p);
      if (out.flagged != nullptr) out.flagged[at + i] = market::IsProbability(p) ? 0 : 1;
    }
    if (out.parameter != nullptr) out.parameter[m] = static_cast<double>(result.parameter);
    if (out.iterations != nullptr) out.iterations[m] = result.iterations;
    if (out.residual != nullptr) out.residual[m] = static_cast<double>(result.residual);
  }
}

// NaN fails isfinite, so it is refused along with zero, negatives and infinities: -1 gives "target
// payout '-1.0' is not a number above 0".
bool TargetOfNumber(double value, Real& target, std::string& problem) {
  if (std::isfinite(value) && value > 0.0) {
    target = value;
    return true;
  }
  problem = "target payout '" + NumberText(value) + "' is not a number above 0";
  return false;
}

bool TargetOfText(std::string_view text, char separator, Real& target, std::string& problem) {
  try {
    // Parse failures arrive as InputError and become a false return carrying the same message.
    target = market::ReadTarget(text, separator);
    return true;
  } catch (const InputError& error) {
    problem = error.Message();
    return false;
  }
}

void Reprice(const MarketOdds& odds, const RepriceOptions& options, const RepriceOut& out,
             OnError on_error, Problems& problems) {
  Start(problems);
  const std::size_t n = odds.outcomes;
  // One Market is reused for every row; ReadRow writes straight into its odds, sized once to n.
  // Here m is that market, so the loop index is k.
  market::Market m;
  m.winners = odds.winners;
  m.odds.resize(n);
  const market::RepriceRequest request{options.method, options.grid, options.mode, false,
                                       odds.separator};
  market::RepriceWorkspace workspace;
  std::string problem, text, unwritable;
  // Text scratch exists only when texts are asked for; the figures scratch always has n cells.
  std::vector<std::string> texts(out.texts != nullptr ? n : 0);
  std::vector<double> figures(n);
  for (std::size_t k = 0; k < odds.markets; ++k) {
    const std::size_t at = k * n;
    bool answered = ReadRow(odds, k, m.odds, problem);
    if (answered) {
      try {
        // A null result means the method refused and `problem` holds the reason. An InputError
        // thrown here is caught below and becomes the market's problem too.
        const market::RepricedMarket* r =
            market::RepriceAtTarget(m, options.target, request, workspace, problem);
        answered = r != nullptr;
        // Every cell is made before any is written, so a market that fails leaves none.
        for (std::size_t i = 0; answered && i < n; ++i) {
          // With a grid the rounded prices are used, otherwise the unrounded odds.
          const Real value = r->rounded ? r->rounded->prices[i].Value() : r->odds[i];
          if (out.figures != nullptr) {
            figures[i] = static_cast<double>(market::FigureOfOdds(value, options.out));
          } else if (r->rounded && options.out == OddsFormat::kDecimal) {
            texts[i] = r->rounded->prices[i].Text(odds.separator);
          } else if (!market::FormatOddsInto(value, options.out, options.decimals, odds.separator,
                                             texts[i], unwritable)) {
            problem = "outcome " + std::to_string(i + 1) + ": " + unwritable;
            answered = false;
          }
        }
      } catch (const InputError& error) {
        problem = error.Message();
        answered = false;
      }
    }
    if (!answered) {
      if (!Note(problems, on_error, odds.markets, k, std::move(problem))) return;
      // Clearing the texts and filling NaN keeps every row aligned with its market under kNan.
      Fill(out.figures ? out.figures + at : nullptr, n, kNan);
      if (out.texts != nullptr) {
        for (std::size_t i = 0; i < n; ++i) out.texts[at + i].clear();
      }
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (out.figures != nullptr) out.figures[at + i] = figures[i];
      // swap hands each finished text to the caller without copying it.
      if (out.texts != nullptr) out.texts[at + i].swap(texts[i]);
    }
  }
}

void ConvertOddsValues(const MarketOdds& odds, OddsFormat dst, int decimals, double* figures,
                       std::string* texts, OnError on_error, Problems& problems) {
  Start(problems);
  std::string problem;
  for (std::size_t k = 0; k < odds.markets; ++k) {
    Real value = 0.0L;
    // Each of odds.markets is a single value at index k, so outcomes and winners play no part
    // here.
    bool answered = ReadOne(odds, k, value, problem);
    // Figures win when both outputs are given; otherwise `texts` has to be non-null.
    if (answered && figures != nullptr) {
      figures[k] = static_cast<double>(market::FigureOfOdds(value, dst));
    } else if (answered) {
      // FormatOddsInto words the problem itself, without an outcome prefix.
      answered = market::FormatOddsInto(value, dst, decimals, odds.separator, texts[k], problem);
    }
    if (answered) continue;
    // Under kStop the value that stopped the call is left unwritten, as are all later ones.
    if (!Note(problems, on_error, odds.markets, k, std::move(problem))) return;
    if (figures != nullptr) figures[k] = kNan;
    if (texts != nullptr) texts[k].clear();
  }
}

}  // namespace payout::library

// The market library for the packages: markets as contiguous row-major arrays (one market a
// row) read in place, the answers written into arrays the caller owns.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "market/margin.h"
#include "market/odds_format.h"
#include "market/real.h"
#include "market/rounding.h"

namespace payout::library {

// The six method names and the six odds format names, as the terminal command spells them.
std::array<std::string_view, 6> MethodNames() noexcept;
std::array<std::string_view, 6> OddsFormatNames() noexcept;
// The packages' keywords for the terminal command's options, from its option table ("winners",
// "fmt" for --in, "round", …): a package's call names an option of the terminal by one of these.
std::vector<std::string_view> OptionKeywords();

// `markets` markets of `outcomes` odds each, row-major: numbers (a figure of `format`, taken as
// the value it holds) or texts (read as the terminal command reads an odds argument; fractional
// odds are always texts).
struct MarketOdds {
  std::size_t markets = 0;
  std::size_t outcomes = 0;
  const double* values = nullptr;
  const std::string_view* texts = nullptr;
  market::OddsFormat format = market::OddsFormat::kDecimal;
  int winners = 1;
  char separator = '.';  // of the texts, and of the numbers in messages
};

// What a call does with a market it cannot answer: stop there, or leave its row NaN, say why
// and go on.
enum class OnError { kStop, kNan };

// Why markets got no answer, in the terminal command's words.
struct Problems {
  std::vector<std::string> reasons;                  // with kNan: one per market, "" where answered
  std::size_t first = static_cast<std::size_t>(-1);  // the first market without an answer
  std::string first_reason;
  std::size_t count = 0;

  bool Any() const noexcept { return count > 0; }
};

// What is wrong with the shape itself (fewer than two outcomes, winners out of range, neither
// values nor texts, numbers for fractional odds), before any market is read; nothing when fine.
//   2 outcomes, winners 2 -> "winners 2 is not between 1 and 1".
std::optional<std::string> ShapeProblem(const MarketOdds& odds);

// The measures of every market; each pointer, `markets` long, may be null.
struct MeasuresOut {
  double* booksum = nullptr;
  double* payout = nullptr;
  double* overround = nullptr;
  double* hold = nullptr;
};
void Measures(const MarketOdds& odds, const MeasuresOut& out, OnError on_error, Problems& problems);

// The fair probabilities of every market by `method`, and what `payoutcalc market --json`
// reports beside them. Arrays of markets x outcomes: probabilities, fair_odds, flagged (1 where
// the value is not a probability in (0, 1)); of markets: parameter, iterations, residual,
// status (market::Status, or kNoMarket for odds that could not be read). Any may be null.
// A method that leaves a market undefined or not converged is a problem of that market
// ("shin undefined: Shin's model has one winner").
inline constexpr std::uint8_t kNoMarket = 255;
struct DevigOut {
  double* probabilities = nullptr;
  double* fair_odds = nullptr;
  std::uint8_t* flagged = nullptr;
  double* parameter = nullptr;
  std::int32_t* iterations = nullptr;
  double* residual = nullptr;
  std::uint8_t* status = nullptr;
};
void Devig(const MarketOdds& odds, market::Method method, const DevigOut& out, OnError on_error,
           Problems& problems);

// The target payout of reprice, from a number or from a text as the terminal reads TARGET;
// false, with the terminal's message, for one that is not a number above 0.
bool TargetOfNumber(double value, market::Real& target, std::string& problem);
bool TargetOfText(std::string_view text, char separator, market::Real& target,
                  std::string& problem);

struct RepriceOptions {
  market::Method method = market::Method::kMultiplicative;
  market::Real target = 0.0L;
  std::optional<market::Grid> grid;
  market::RoundingMode mode = market::RoundingMode::kNearest;
  market::OddsFormat out = market::OddsFormat::kDecimal;
  int decimals = 3;  // of the texts, where they are asked for
};
// The odds at the target, rounded to the grid when there is one, as `payoutcalc reprice`
// computes them: the figures of `out` (markets x outcomes numbers) or, with `texts`, the cells
// it writes (always for fractional). A market the method refuses, or whose odds cannot be
// written in `out`, is a problem of that market.
struct RepriceOut {
  double* figures = nullptr;
  std::string* texts = nullptr;
};
void Reprice(const MarketOdds& odds, const RepriceOptions& options, const RepriceOut& out,
             OnError on_error, Problems& problems);

// Odds from one format into another, value by value: `odds.markets` values (outcomes 1; the
// winners are not used). Into figures of `dst` when `figures` is given, else into the texts that
// `payoutcalc market --out` writes, with `decimals`.
void ConvertOddsValues(const MarketOdds& odds, market::OddsFormat dst, int decimals,
                       double* figures, std::string* texts, OnError on_error, Problems& problems);

}  // namespace payout::library

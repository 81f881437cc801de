// The calculator and the market library as calls for other languages' packages (the Python and
// the npm package wrap these; neither computes or words anything of its own).
//
// Box texts in, box texts out, through the window's own box set and commands; markets as
// contiguous row-major arrays (one market a row) read in place, the answers written into arrays
// the caller owns. No binding type appears here, so each package keeps only its conversions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// ---- The window's commands over box texts ------------------------------------------------

// How a command ended. Each failure is one of the window's error kinds, or the compute
// command's silent refusal of a box that does not sort after "0".
enum class ErrorKind : std::uint8_t {
  kNone,
  kConvert,
  kZeroDivide,
  kOverflow,
  kInvalidOp,
  kRefused
};

// "convert", "zero-divide", "overflow", "invalid-op", "refused"; "" for kNone.
std::string_view ErrorKindName(ErrorKind kind) noexcept;

struct BoxAnswer {
  ErrorKind error = ErrorKind::kNone;
  // The error box's text, full stop included ("'abc' is not a valid floating point value.");
  // for kRefused the name of the refused box ("Edit2").
  std::string message;
  std::string rate;                 // Edit4: rate and quote
  std::array<std::string, 3> odds;  // Edit6..Edit8: convert and quote
};

// What `payoutcalc rate WIN DRAW LOSS` does: compute on a fresh box set.
//   Rate("2.10", "3.20", "3.40", '.') -> rate "0.9235".
BoxAnswer Rate(std::string_view win, std::string_view draw, std::string_view loss, char separator);
// `payoutcalc convert RATE TARGET WIN DRAW LOSS`: convert on a fresh box set.
//   Convert("0.9235", "0.895", "2.10", "3.20", "3.40", '.') -> odds "2.035" "3.101" "3.295".
BoxAnswer Convert(std::string_view rate, std::string_view target, std::string_view win,
                  std::string_view draw, std::string_view loss, char separator);
// `payoutcalc quote WIN DRAW LOSS TARGET`: compute, then convert at `target`.
BoxAnswer Quote(std::string_view win, std::string_view draw, std::string_view loss,
                std::string_view target, char separator);

// The window's initial target "0.895", written with `separator`: quote's default target.
std::string InitialTarget(char separator);
// The separator the terminal command uses by default: the locale's (one byte), else '.'.
char LocaleSeparator() noexcept;
// A separator leaves numbers readable: no digit, sign, exponent letter, blank or NUL.
bool IsUsableSeparator(char c) noexcept;

// ---- batch: quote over records, the cells `payoutcalc batch` writes -----------------------

// The nine columns of batch's output, in order.
inline constexpr std::array<std::string_view, 9> kBatchColumns = {
    "win",           "draw",           "loss",           "target", "rate",
    "win_at_target", "draw_at_target", "loss_at_target", "error"};
// The last five are computed; the first four are the record's fields as given (as the boxes
// hold them), with InitialTarget where a record has no target.
inline constexpr std::size_t kBatchCells = 5;

// Records as columns of texts, `count` long each (`target` may be empty: no record has one).
// field_counts, when not empty, gives each record's number of fields as read: 3 (no target), 4,
// or any other count, which is refused as batch refuses such a record ("expected 3 or 4 fields,
// found 5"). When empty, every record has 4 fields if `target` is given, else 3.
struct BatchRecords {
  std::size_t count = 0;
  std::span<const std::string_view> win, draw, loss, target;
  std::span<const std::uint32_t> field_counts;
};

// The computed cells of every record: rate, win_at_target, draw_at_target, loss_at_target and
// error, byte for byte as batch writes them ("refused: Edit1", the error box's text, or "").
struct BatchCells {
  std::string text;                 // every cell, one after another
  std::vector<std::uint64_t> ends;  // the end of cell c of record r: ends[r * kBatchCells + c]
  std::size_t failed = 0;           // records with an error

  std::string_view Cell(std::size_t record, std::size_t cell) const noexcept;
};

// Quotes every record on `jobs` threads (0 or 1: this thread), each with a box set of its own;
// the cells are those of one thread.
void Batch(const BatchRecords& records, char separator, unsigned jobs, BatchCells& out);

// ---- Markets ------------------------------------------------------------------------------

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

// A number as Python writes it, the shortest text that reads back to it ("2.1", "2.0", "1e+16",
// "inf", "nan"): how a number given for a text appears in messages.
std::string NumberText(double value);

}  // namespace payout::library

// The six ways of taking the margin out of a market, and of putting a margin of the same shape
// back at another payout rate.
//
// Every method turns implied probabilities pi (= 1/o, booksum S) into fair probabilities p that
// sum to the number of winners k, through one parameter:
//   multiplicative  p = pi * k / S                          scale S/k, closed form
//   additive        p = pi - (S - k) / n                    margin m = (S - k)/n, closed form
//   power           p = pi^lambda                           lambda solved
//   shin            p = (sqrt(z^2 + 4(1 - z) pi^2 / S) - z) / (2(1 - z))   z solved; k = 1 only
//   odds-ratio      p = pi / (c + pi - c pi)                c solved
//   standard-error  p = pi - s sqrt(1 - pi),  s = (S - k) / sum sqrt(1 - pi)   closed form
// Additive is the same rule as "margin weights proportional to the odds", o* = n o / (n - M o)
// with M = S - 1; odds-ratio is the same as moving every logit ln(pi / (1 - pi)) down by ln c.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "market/names.h"
#include "market/real.h"

namespace payout::market {

enum class Method { kMultiplicative, kAdditive, kPower, kShin, kOddsRatio, kStandardError };

enum class Status {
  kClosedForm,     // no solve needed
  kConverged,      // solved to |sum - total| <= kResidualLimit
  kNoConvergence,  // the solver stopped short: the values written are its best, not a result
  kUndefined,      // the method does not apply to this market: nothing is written
};
inline constexpr std::array<Named<Status>, 4> kStatuses = {
    {{Status::kClosedForm, "closed form"},
     {Status::kConverged, "converged"},
     {Status::kNoConvergence, "not converged"},
     {Status::kUndefined, "undefined"}}};
static_assert(InValueOrder(kStatuses));
inline std::string_view StatusName(Status status) noexcept { return NameOf(kStatuses, status); }

// The largest |sum - total| a solved method may leave.
inline constexpr Real kResidualLimit = 1e-15L;

struct MethodResult {
  Status status = Status::kUndefined;
  Real parameter = std::numeric_limits<Real>::quiet_NaN();
  int iterations = 0;  // evaluations of the method's equation; 0 for closed forms
  Real residual = std::numeric_limits<Real>::quiet_NaN();
  std::string_view reason;  // why the method is undefined or did not converge

  bool Ok() const noexcept { return status == Status::kClosedForm || status == Status::kConverged; }
};

// Whether Reprice reports the parameter of the new odds (see there).
enum class Parameter { kComputed, kLeftOut };

// A market to reprice, as Reprice hands it to a method: its odds and winners, the target payout
// and the booksum that gives (winners / target).
struct RepriceTask {
  std::span<const Real> odds;
  Real winners;
  Real target;
  Real target_sum;
  Parameter parameter;
};

// One margin method: its names, its rule as the tables write it, and its two steps. The
// terminal, the packages and the reports take every method-specific text from here.
struct MethodRow {
  Method value;
  std::string_view name;              // as payoutcalc spells it: "odds-ratio"
  std::string_view parameter_name;    // in ASCII, for machines: "lambda"
  std::string_view parameter_symbol;  // as shown to people: "λ"
  // The rule for one winner and for k winners; a second line (after '\n') where the rule has a
  // second form.
  std::string_view rule_one;
  std::string_view rule_many;
  // RemoveMargin's step: the fair probabilities of `implied` for `winners` into `fair`.
  MethodResult (*remove)(std::span<const Real> implied, Real winners, std::span<Real> fair);
  // Reprice's step, for a target Reprice has checked: `out` holds the market's implied
  // probabilities on entry and the odds at the target on return.
  MethodResult (*reprice)(const RepriceTask& task, std::span<Real> out);

  std::string_view Rule(int winners) const noexcept { return winners == 1 ? rule_one : rule_many; }
};

// The six methods in the order the tables show them, row i holding the method of value i.
const std::array<MethodRow, 6>& MethodTable() noexcept;
inline const MethodRow& MethodRowOf(Method method) noexcept {
  return MethodTable()[static_cast<std::size_t>(method)];
}

// "multiplicative", "additive", "power", "shin", "odds-ratio", "standard-error".
inline std::string_view MethodName(Method method) noexcept { return NameOf(MethodTable(), method); }
inline std::optional<Method> ParseMethod(std::string_view name) noexcept {
  return ValueOf(MethodTable(), name);
}

// Why a result that is not Ok is no answer: "power not converged: the residual stayed above
// 1e-15".
std::string Refusal(Method method, const MethodResult& result);

// For a market that passes Validate (n >= 2, odds above 1, 1 <= winners < n):
// writes the fair probabilities of `implied` (n values, each in (0, 1)) for `winners` winners
// into `fair` (n values; it may be `implied` itself). `residual` is |sum of fair - winners|.
//   multiplicative, implied of 2.10 3.20 3.40 -> p = 0.43979, 0.28862, 0.27164 (S/k = 1.0828).
// Additive and standard-error may give p <= 0 for a longshot: the values are written as they
// are, for the caller to flag (see IsProbability), never clamped.
MethodResult RemoveMargin(Method method, std::span<const Real> implied, int winners,
                          std::span<Real> fair);

// Odds at the target payout rate: the odds whose implied probabilities sum to winners / target
// and whose fair probabilities under `method` are those of the given odds. Writes n odds into
// `out` (which may not alias `odds`); the parameter reported is the one the method would find
// for the new odds. For the multiplicative method this is odds * target / rate, exactly as
// ScaleToPayout computes it. Throws InputError for a target that is not finite or not above
// winners / n (no odds above 1 reach it).
//   multiplicative, 2.10 3.20 3.40 at 0.895 -> 2.0351..., 3.1012..., 3.2950...
// With the parameter left out, a method that finds it by a solve of its own beside the one for
// the odds (power's fair lambda) skips that solve: the odds are the same, the result's
// parameter is NaN and its iterations count the odds' solve alone.
MethodResult Reprice(Method method, std::span<const Real> odds, int winners, Real target,
                     std::span<Real> out, Parameter parameter = Parameter::kComputed);

// Power's odds at the target, for a caller that shows them with `decimals` decimals and their
// payout with 6 (a batch) and needs no parameter: the equation solved in double alone, the
// results kept only where the solve in Real would surely round to the same digits (and the
// same verdict: converged, every odds above 1). Writes n odds into `out`, close to Reprice's,
// and their payout; false, with nothing to use, where that cannot be vouched for: the caller
// then calls Reprice.
bool PowerOddsForShowing(std::span<const Real> odds, int winners, Real target, int decimals,
                         std::span<Real> out, Real& payout);

// odds * target / rate: the product first, then one division, as the window converts.
inline Real ScaleToPayout(Real odds, Real target, Real rate) noexcept {
  return odds * target / rate;
}

// True for a value that can be a probability of an outcome that may or may not happen.
inline bool IsProbability(Real p) noexcept { return p > 0.0L && p < 1.0L; }

}  // namespace payout::market

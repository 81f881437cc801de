#include "market/margin.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "market/market.h"
#include "market/solver.h"

namespace payout::market {

namespace {

constexpr Real kInfinity = std::numeric_limits<Real>::infinity();
// The solver aims well below kResidualLimit, so that the parameter itself is accurate to a few
// units in the last place and not just good enough for the sum.
constexpr Real kStop = 4 * std::numeric_limits<Real>::epsilon();

Real Sum(std::span<const Real> values) noexcept {
  Real sum = 0.0L;
  for (const Real v : values) sum += v;
  return sum;
}

MethodResult Undefined(std::string_view reason) {
  MethodResult result;
  result.reason = reason;
  return result;
}

// Fills in status and residual once the values are written.
MethodResult Finish(const Root& root, std::span<const Real> values, Real total) {
  MethodResult result;
  result.parameter = root.x;
  result.iterations = root.evaluations;
  result.residual = std::fabs(Sum(values) - total);
  if (root.bracketed && result.residual <= kResidualLimit) {
    result.status = Status::kConverged;
  } else {
    result.status = Status::kNoConvergence;
    result.reason = root.bracketed ? "the residual stayed above 1e-15" : "no sign change was found";
  }
  return result;
}

MethodResult ClosedForm(Real parameter, std::span<const Real> values, Real total) {
  MethodResult result;
  result.status = Status::kClosedForm;
  result.parameter = parameter;
  result.residual = std::fabs(Sum(values) - total);
  return result;
}

// Room for a market's values without allocating, for all but very large markets.
template <class T>
class BasicScratch {
 public:
  explicit BasicScratch(std::size_t n) {
    if (n <= small_.size()) {
      view_ = {small_.data(), n};
    } else {
      large_.resize(n);
      view_ = large_;
    }
  }
  BasicScratch(const BasicScratch&) = delete;
  BasicScratch& operator=(const BasicScratch&) = delete;
  std::span<T> Values() noexcept { return view_; }

 private:
  std::array<T, 32> small_;
  std::vector<T> large_;
  std::span<T> view_;
};
using Scratch = BasicScratch<Real>;

// The logarithms of a power solve, with what the approach in double needs of them: each as a
// double, and their exponentials at lambda = 1, where every solve starts (computed once for the
// two solves of a reprice).
class PowerLogs {
 public:
  explicit PowerLogs(std::span<const Real> implied)
      : logs_(implied.size()), coarse_(implied.size()), at_one_(implied.size()) {
    for (std::size_t i = 0; i < implied.size(); ++i) {
      logs_.Values()[i] = std::log(implied[i]);
      coarse_.Values()[i] = static_cast<double>(logs_.Values()[i]);
    }
  }
  std::span<Real> Logs() noexcept { return logs_.Values(); }
  std::span<double> Coarse() noexcept { return coarse_.Values(); }
  // exp(1.0 * l) of every coarse logarithm.
  std::span<const double> AtOne() {
    if (!have_at_one_) {
      for (std::size_t i = 0; i < coarse_.Values().size(); ++i) {
        at_one_.Values()[i] = std::exp(1.0 * coarse_.Values()[i]);
      }
      have_at_one_ = true;
    }
    return at_one_.Values();
  }

 private:
  Scratch logs_;
  BasicScratch<double> coarse_;
  BasicScratch<double> at_one_;
  bool have_at_one_ = false;
};

// Writes p = exp(lambda l) with sum p = total into `p`, for the logarithms `logs`.
//
// Real exp is several times dearer than double exp (and many times so where Real is binary128
// in software), so the root is approached in double and finished by one Newton step in Real.
// From a start within a few units of 1e-16 the step leaves an error of order 1e-32, and over so
// small a step p changes by the factor 1 - l * step with an error of the same order: below the
// x87 format's precision, and some hundred units of binary128's last place, far inside
// kResidualLimit. No further exp is needed.
Root SolvePower(PowerLogs& power_logs, Real total, Real guess, std::span<Real> p) {
  const std::span<const Real> logs = power_logs.Logs();
  const std::span<const double> coarse_logs = power_logs.Coarse();
  const auto total_d = static_cast<double>(total);
  auto coarse_f = [&](double lambda) {
    BasicEvaluation<double> e{-total_d, 0.0};
    if (lambda == 1.0) {
      const std::span<const double> at_one = power_logs.AtOne();
      for (std::size_t i = 0; i < coarse_logs.size(); ++i) {
        e.value += at_one[i];
        e.slope += at_one[i] * coarse_logs[i];
      }
      return e;
    }
    for (const double l : coarse_logs) {
      const double pd = std::exp(lambda * l);
      e.value += pd;
      e.slope += pd * l;
    }
    return e;
  };
  const BasicRoot<double> coarse = FindRoot(coarse_f, static_cast<double>(guess), {0.0, HUGE_VAL},
                                            Slope::kDecreasing, 4.0 * DBL_EPSILON * total_d);
  auto fine_f = [&](Real lambda) {
    Evaluation e{-total, 0.0L};
    for (std::size_t i = 0; i < logs.size(); ++i) {
      p[i] = std::exp(lambda * logs[i]);
      e.value += p[i];
      e.slope += p[i] * logs[i];
    }
    return e;
  };
  if (coarse.bracketed && coarse.x > 0.0) {
    const Real lambda = coarse.x;
    const Evaluation e = fine_f(lambda);
    const Real step = e.value / e.slope;
    if (std::isfinite(step) && std::fabs(step) <= 1e-12L * lambda) {
      for (std::size_t i = 0; i < logs.size(); ++i) p[i] -= p[i] * logs[i] * step;
      return {lambda - step, 0.0L, coarse.evaluations + 1, true};
    }
  }
  // Where double cannot get close (an extreme market), solve in Real throughout.
  const Root root = FindRoot(fine_f, guess, {0.0L, kInfinity}, Slope::kDecreasing, kStop * total);
  fine_f(root.x);
  return {root.x, root.value, root.evaluations + 1, root.bracketed};
}

// Whether every value within a relative `slack` of x > 0 rounds to the same `decimals`
// decimals: no boundary between two roundings lies that close. Worked in double, whose own
// roundings here (x's, the product's) count into the slack.
bool RoundsSurely(double x, int decimals, double slack) noexcept {
  double scale = 1.0;
  for (int i = 0; i < decimals; ++i) scale *= 10.0;
  const double scaled = x * scale;
  if (!(scaled > 0.0 && scaled < 0x1p52)) return false;
  const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(scaled));
  return std::fabs(fraction - 0.5) > (slack + 4.0 * DBL_EPSILON) * scaled;
}

// The odds in double at `lambda`, with a bound on how far each may be from the odds the solve in
// Real gives; false where the approach does not settle well inside what that solve accepts.
//
// Every error is carried to first order, each bound at least twice what it bounds: the
// logarithms of pi rounded to double (half a unit of pi, one unit of the logarithm), the
// residual the approach left and the roundings of its sum, which move lambda by their size over
// the slope, and the exponentials and reciprocals, a unit or two each.
bool PowerOddsInDouble(std::span<const double> logs, double lambda, double total,
                       std::span<double> odds, double& slack) {
  constexpr double kEps = DBL_EPSILON;
  const auto n = static_cast<double>(logs.size());
  double value = -total, slope = 0.0, moved = 0.0, widest = 0.0;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const double p = std::exp(lambda * logs[i]);
    odds[i] = p;
    value += p;
    slope += p * logs[i];
    moved += p * kEps * (1.0 + std::fabs(logs[i]));
    widest = std::fabs(logs[i]) > widest ? std::fabs(logs[i]) : widest;
  }
  if (!std::isfinite(value) || !(slope < 0.0)) return false;
  const double shift = (std::fabs(value) + 2.0 * n * kEps * total + lambda * moved) / -slope;
  // The Real solve finishes with one Newton step of at most 1e-12 lambda; stay far inside it.
  if (!(shift <= 1e-14 * lambda)) return false;
  slack = 2.0 * (lambda * kEps * (1.0 + widest) + widest * shift + 4.0 * kEps);
  for (double& o : odds) o = 1.0 / o;
  return slack <= 1e-11;
}

// The odds-ratio values p = x / (c + x - c x) summed, less `total`, and their slope in c.
Evaluation OddsRatioSum(std::span<const Real> x, Real c, Real total) {
  Evaluation e{-total, 0.0L};
  for (const Real xi : x) {
    const Real denominator = c * (1.0L - xi) + xi;
    const Real p = xi / denominator;
    e.value += p;
    e.slope -= p * (1.0L - xi) / denominator;
  }
  return e;
}

// A root approached in double stops within a few units of its last place; the Newton step in
// Real that finishes it is then of that order, and a longer one means double was not close.
constexpr double kCoarseStop = 4.0 * DBL_EPSILON;
constexpr Real kLargestFinishingStep = 1e-12L;

// The c with sum x / (c (1 - x) + x) = total, approached in double and finished by one Newton
// step in Real, as Shin's roots are; the values at the root go into `p` (which may be `x`
// itself). False, with `p` untouched, where double cannot get close: the caller then solves in
// Real throughout.
bool SolveOddsRatioQuickly(std::span<const Real> x, Real guess, Real total, std::span<Real> p,
                           Root& root) {
  const auto total_d = static_cast<double>(total);
  // Each x and 1 - x in double once, not at every evaluation.
  BasicScratch<double> coarse_x(x.size()), coarse_rest(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    coarse_x.Values()[i] = static_cast<double>(x[i]);
    coarse_rest.Values()[i] = 1.0 - coarse_x.Values()[i];
  }
  auto coarse_f = [&](double c) {
    BasicEvaluation<double> e{-total_d, 0.0};
    for (std::size_t i = 0; i < coarse_x.Values().size(); ++i) {
      const double xi = coarse_x.Values()[i];
      const double rest = coarse_rest.Values()[i];
      const double denominator = c * rest + xi;
      const double pi = xi / denominator;
      e.value += pi;
      e.slope -= pi * rest / denominator;
    }
    return e;
  };
  const BasicRoot<double> coarse = FindRoot(coarse_f, static_cast<double>(guess), {0.0, HUGE_VAL},
                                            Slope::kDecreasing, 4.0 * DBL_EPSILON * total_d);
  if (!coarse.bracketed || !(coarse.x > 0.0)) return false;
  const Real c = coarse.x;
  Scratch values(x.size()), slopes(x.size());
  Evaluation e{-total, 0.0L};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const Real denominator = c * (1.0L - x[i]) + x[i];
    values.Values()[i] = x[i] / denominator;
    slopes.Values()[i] = -values.Values()[i] * (1.0L - x[i]) / denominator;
    e.value += values.Values()[i];
    e.slope += slopes.Values()[i];
  }
  const Real step = e.value / e.slope;
  if (!std::isfinite(step) || !(std::fabs(step) <= kLargestFinishingStep * c)) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    p[i] = values.Values()[i] - slopes.Values()[i] * step;
  }
  root = {c - step, 0.0L, coarse.evaluations + 1, true};
  return true;
}

// Shin's fair probability from q = pi^2 / S, written without the cancellation of
// sqrt(z^2 + 4(1 - z) q) - z for a longshot.
template <class T>
struct BasicShinTerm {
  T p;
  T dp;
};
using ShinTerm = BasicShinTerm<Real>;
template <class T>
BasicShinTerm<T> Shin(T q, T z) noexcept {
  const T r = std::sqrt(z * z + T(4) * (T(1) - z) * q);
  const T p = T(2) * q / (r + z);
  const T dr = (z - T(2) * q) / r;
  return {p, -p * (dr + T(1)) / (r + z)};
}

// Shin's two solves (RemoveShin, ApplyShin) are bound by divisions and square roots, several times
// dearer in Real than in double: as for power, each root is approached in double and finished by
// one Newton step in Real, whose terms moved by the step to first order are the values at the root
// (an error of order step^2, below Real's precision from a start within a few units of 1e-16).
// Where double cannot get close, or the step would leave [0, 1], the solve runs in Real throughout.

// The implied probability that standard-error steps of size s take down to p: the root of
// x - s sqrt(1 - x) = p, written through u = sqrt(1 - x) without cancellation on either sign
// of s. d/ds x = 2u^2 / D.
struct SeTerm {
  Real x;
  Real dx;
};
SeTerm StandardErrorImplied(Real p, Real s) noexcept {
  const Real d = std::sqrt(s * s + 4.0L * (1.0L - p));
  const Real u = s >= 0.0L ? 2.0L * (1.0L - p) / (s + d) : (d - s) / 2.0L;
  return {p + s * u, 2.0L * u * u / d};
}

MethodResult RemoveMultiplicative(std::span<const Real> implied, Real k, std::span<Real> fair) {
  const Real booksum = Sum(implied);
  for (std::size_t i = 0; i < implied.size(); ++i) fair[i] = implied[i] * k / booksum;
  return ClosedForm(booksum / k, fair, k);
}

MethodResult RemoveAdditive(std::span<const Real> implied, Real k, std::span<Real> fair) {
  const Real n = static_cast<Real>(implied.size());
  const Real m = (Sum(implied) - k) / n;
  for (std::size_t i = 0; i < implied.size(); ++i) fair[i] = implied[i] - m;
  return ClosedForm(m, fair, k);
}

MethodResult RemovePower(std::span<const Real> implied, Real k, std::span<Real> fair) {
  PowerLogs logs(implied);
  const Root root = SolvePower(logs, k, 1.0L, fair);
  return Finish(root, fair, k);
}

MethodResult RemoveShin(std::span<const Real> implied, Real k, std::span<Real> fair) {
  if (k != 1.0L) return Undefined("Shin's model has one winner");
  const Real booksum = Sum(implied);
  if (booksum < 1.0L) return Undefined("Shin's model needs a booksum of at least 1 (z >= 0)");
  for (std::size_t i = 0; i < implied.size(); ++i) fair[i] = implied[i] * implied[i] / booksum;
  // Each q in double once, not at every evaluation.
  BasicScratch<double> coarse_q(fair.size());
  for (std::size_t i = 0; i < fair.size(); ++i) coarse_q.Values()[i] = static_cast<double>(fair[i]);
  auto coarse_f = [&](double z) {
    BasicEvaluation<double> e{-1.0, 0.0};
    for (const double q : coarse_q.Values()) {
      const BasicShinTerm<double> t = Shin(q, z);
      e.value += t.p;
      e.slope += t.dp;
    }
    return e;
  };
  const BasicRoot<double> coarse =
      FindRoot(coarse_f, 0.0, {0.0, 1.0}, Slope::kDecreasing, kCoarseStop);
  if (coarse.bracketed) {
    const Real z = coarse.x;
    Scratch slopes(fair.size());
    Evaluation e{-1.0L, 0.0L};
    for (std::size_t i = 0; i < fair.size(); ++i) {
      const ShinTerm t = Shin(fair[i], z);
      fair[i] = t.p;
      slopes.Values()[i] = t.dp;
      e.value += t.p;
      e.slope += t.dp;
    }
    Real step = e.value / e.slope;
    if (std::isfinite(step) && std::fabs(step) <= kLargestFinishingStep) {
      if (z - step < 0.0L) step = z;  // z = 0 exactly: a booksum of 1
      for (std::size_t i = 0; i < fair.size(); ++i) fair[i] -= slopes.Values()[i] * step;
      return Finish({z - step, 0.0L, coarse.evaluations + 1, true}, fair, k);
    }
    for (std::size_t i = 0; i < implied.size(); ++i) {
      fair[i] = implied[i] * implied[i] / booksum;
    }
  }
  auto f = [&](Real z) {
    Evaluation e{-1.0L, 0.0L};
    for (const Real q : fair) {
      const ShinTerm t = Shin(q, z);
      e.value += t.p;
      e.slope += t.dp;
    }
    return e;
  };
  const Root root = FindRoot(f, 0.0L, {0.0L, 1.0L}, Slope::kDecreasing, kStop);
  for (Real& q : fair) q = Shin(q, root.x).p;
  return Finish(root, fair, k);
}

MethodResult RemoveOddsRatio(std::span<const Real> implied, Real k, std::span<Real> fair) {
  if (Root quick; SolveOddsRatioQuickly(implied, 1.0L, k, fair, quick)) {
    return Finish(quick, fair, k);
  }
  auto f = [&](Real c) { return OddsRatioSum(implied, c, k); };
  const Root root = FindRoot(f, 1.0L, {0.0L, kInfinity}, Slope::kDecreasing, kStop * k);
  for (std::size_t i = 0; i < implied.size(); ++i) {
    fair[i] = implied[i] / (root.x * (1.0L - implied[i]) + implied[i]);
  }
  return Finish(root, fair, k);
}

MethodResult RemoveStandardError(std::span<const Real> implied, Real k, std::span<Real> fair) {
  Real errors = 0.0L;
  for (const Real pi : implied) errors += std::sqrt(1.0L - pi);
  const Real s = (Sum(implied) - k) / errors;
  for (std::size_t i = 0; i < implied.size(); ++i) {
    fair[i] = implied[i] - s * std::sqrt(1.0L - implied[i]);
  }
  return ClosedForm(s, fair, k);
}

// --- Putting a margin of the method's shape back, at booksum `target_sum`. `values` holds the
// fair probabilities on entry and the new implied probabilities on return.

// The power margin at another booksum is a power of the implied probabilities too:
// (pi^lambda)^mu = pi^nu. The odds come from the second solve alone, which starts from the
// logarithms, not from the first's values.
MethodResult PowerAtTarget(std::span<Real> values, Real k, Real target_sum, Parameter parameter) {
  PowerLogs logs(values);
  if (parameter == Parameter::kLeftOut) {
    MethodResult result = Finish(SolvePower(logs, target_sum, 1.0L, values), values, target_sum);
    result.parameter = std::numeric_limits<Real>::quiet_NaN();
    return result;
  }
  const Root fair = SolvePower(logs, k, 1.0L, values);
  const MethodResult fair_result = Finish(fair, values, k);
  if (!fair_result.Ok()) return fair_result;
  const Root root = SolvePower(logs, target_sum, 1.0L, values);
  MethodResult result = Finish(root, values, target_sum);
  result.parameter = fair.x / root.x;
  result.iterations += fair.evaluations;
  return result;
}

MethodResult ApplyShin(std::span<Real> values, Real target_sum, Real z) {
  if (target_sum < 1.0L) return Undefined("Shin's model cannot give a payout above 1");
  // S(z) = sum sqrt(p (z + (1 - z) p)) grows from 1 at z = 0 to sum sqrt(p) at z = 1.
  const Real root_sum = std::sqrt(target_sum);
  Real widest = 0.0L;
  for (const Real p : values) widest += std::sqrt(p);
  if (root_sum > widest) return Undefined("the payout is below the lowest Shin's model reaches");
  const auto root_sum_d = static_cast<double>(root_sum);
  // Each p and p (1 - p) in double once, not at every evaluation.
  BasicScratch<double> coarse_p(values.size()), coarse_spread(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto p = static_cast<double>(values[i]);
    coarse_p.Values()[i] = p;
    coarse_spread.Values()[i] = p * (1.0 - p);
  }
  auto coarse_f = [&](double zz) {
    BasicEvaluation<double> e{-root_sum_d, 0.0};
    for (std::size_t i = 0; i < coarse_p.Values().size(); ++i) {
      const double p = coarse_p.Values()[i];
      const double w = std::sqrt(p * (zz + (1.0 - zz) * p));
      e.value += w;
      e.slope += coarse_spread.Values()[i] / (2.0 * w);
    }
    return e;
  };
  const BasicRoot<double> coarse =
      FindRoot(coarse_f, static_cast<double>(z), {0.0, 1.0}, Slope::kIncreasing, kCoarseStop);
  if (coarse.bracketed) {
    const Real zz = coarse.x;
    Scratch terms(values.size()), slopes(values.size());
    Evaluation e{-root_sum, 0.0L};
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Real p = values[i];
      const Real w = std::sqrt(p * (zz + (1.0L - zz) * p));
      terms.Values()[i] = w;
      slopes.Values()[i] = p * (1.0L - p) / (2.0L * w);
      e.value += w;
      e.slope += slopes.Values()[i];
    }
    const Real step = e.value / e.slope;
    if (std::isfinite(step) && std::fabs(step) <= kLargestFinishingStep && zz - step >= 0.0L &&
        zz - step <= 1.0L) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = root_sum * (terms.Values()[i] - slopes.Values()[i] * step);
      }
      return Finish({zz - step, 0.0L, coarse.evaluations + 1, true}, values, target_sum);
    }
  }
  auto f = [&](Real zz) {
    Evaluation e{-root_sum, 0.0L};
    for (const Real p : values) {
      const Real w = std::sqrt(p * (zz + (1.0L - zz) * p));
      e.value += w;
      e.slope += p * (1.0L - p) / (2.0L * w);
    }
    return e;
  };
  const Root root = FindRoot(f, z, {0.0L, 1.0L}, Slope::kIncreasing, kStop);
  for (Real& p : values) p = root_sum * std::sqrt(p * (root.x + (1.0L - root.x) * p));
  return Finish(root, values, target_sum);
}

MethodResult ApplyOddsRatio(std::span<Real> values, Real target_sum, Real c) {
  // The implied probability c p / (1 - p + c p) is the odds-ratio fair value with 1/c.
  if (Root quick; SolveOddsRatioQuickly(values, 1.0L / c, target_sum, values, quick)) {
    MethodResult result = Finish(quick, values, target_sum);
    result.parameter = 1.0L / quick.x;
    return result;
  }
  auto f = [&](Real inverse) { return OddsRatioSum(values, inverse, target_sum); };
  const Root root =
      FindRoot(f, 1.0L / c, {0.0L, kInfinity}, Slope::kDecreasing, kStop * target_sum);
  for (Real& p : values) p = p / (root.x * (1.0L - p) + p);
  MethodResult result = Finish(root, values, target_sum);
  result.parameter = 1.0L / root.x;
  return result;
}

MethodResult ApplyStandardError(std::span<Real> values, Real target_sum, Real s) {
  for (const Real p : values) {
    if (!(p < 1.0L)) return Undefined("a fair probability is not below 1");
  }
  auto f = [&](Real step) {
    Evaluation e{-target_sum, 0.0L};
    for (const Real p : values) {
      const SeTerm t = StandardErrorImplied(p, step);
      e.value += t.x;
      e.slope += t.dx;
    }
    return e;
  };
  const Root root = FindRoot(f, s, {-kInfinity, kInfinity}, Slope::kIncreasing, kStop * target_sum);
  for (Real& p : values) p = StandardErrorImplied(p, root.x).x;
  return Finish(root, values, target_sum);
}

// --- Each method's Reprice step: `out` holds the implied probabilities on entry, the odds on
// return.

void ToOdds(std::span<Real> probabilities) noexcept {
  for (Real& p : probabilities) p = 1.0L / p;
}

// The task's fields are copied first: `out` holds Reals too, so that through the reference the
// compiler would read them again after every store.
MethodResult RepriceMultiplicative(const RepriceTask& task, std::span<Real> out) {
  const auto [odds, k, target, target_sum, parameter] = task;
  const Real booksum = Sum(out);
  const Real rate = k / booksum;
  for (std::size_t i = 0; i < odds.size(); ++i) out[i] = ScaleToPayout(odds[i], target, rate);
  MethodResult result;
  result.status = Status::kClosedForm;
  result.parameter = target_sum / k;
  Real sum = 0.0L;
  for (const Real o : out) sum += 1.0L / o;
  result.residual = std::fabs(sum - target_sum);
  return result;
}

MethodResult RepriceAdditive(const RepriceTask& task, std::span<Real> out) {
  const auto [odds, k, target, target_sum, parameter] = task;
  // pi + (target_sum - S)/n: the fair step and the new margin in one, so that the original
  // payout gives back the original odds exactly.
  const Real n = static_cast<Real>(out.size());
  const Real shift = (target_sum - Sum(out)) / n;
  for (Real& pi : out) pi += shift;
  MethodResult result = ClosedForm((target_sum - k) / n, out, target_sum);
  ToOdds(out);
  return result;
}

MethodResult RepricePower(const RepriceTask& t, std::span<Real> out) {
  MethodResult result = PowerAtTarget(out, t.winners, t.target_sum, t.parameter);
  if (result.status != Status::kUndefined) ToOdds(out);
  return result;
}

// The margin taken out in place, then the new one put in from the fair parameter.
template <MethodResult (*Remove)(std::span<const Real>, Real, std::span<Real>),
          MethodResult (*Apply)(std::span<Real>, Real, Real)>
MethodResult RemoveThenApply(const RepriceTask& t, std::span<Real> out) {
  const MethodResult fair = Remove(out, t.winners, out);
  if (!fair.Ok()) return fair;
  MethodResult result = Apply(out, t.target_sum, fair.parameter);
  if (result.status == Status::kUndefined) return result;
  result.iterations += fair.iterations;
  ToOdds(out);
  return result;
}

constexpr std::array<MethodRow, 6> kMethodTable = {{
    {Method::kMultiplicative, "multiplicative", "S/k", "Σ/k", "pᵢ = πᵢ / Σ", "pᵢ = πᵢ · k / Σ",
     RemoveMultiplicative, RepriceMultiplicative},
    {Method::kAdditive, "additive", "m", "m",
     "pᵢ = πᵢ − (Σ − 1) / n;\nthe same rule as margin weights proportional to the odds, "
     "oᵢ* = n·oᵢ / (n − M·oᵢ) with M = Σ − 1",
     "pᵢ = πᵢ − (Σ − k) / n;\nthe same rule as margin weights proportional to the odds, "
     "oᵢ* = n·oᵢ / (n − M·oᵢ) with M = Σ − k",
     RemoveAdditive, RepriceAdditive},
    {Method::kPower, "power", "lambda", "λ", "pᵢ = πᵢ^λ, λ solved for Σpᵢ = 1",
     "pᵢ = πᵢ^λ, λ solved for Σpᵢ = k", RemovePower, RepricePower},
    {Method::kShin, "shin", "z", "z",
     "pᵢ = (√(z² + 4(1 − z)·πᵢ²/Σ) − z) / (2(1 − z)), z solved for Σpᵢ = 1",
     "pᵢ = (√(z² + 4(1 − z)·πᵢ²/Σ) − z) / (2(1 − z)), z solved for Σpᵢ = 1", RemoveShin,
     RemoveThenApply<RemoveShin, ApplyShin>},
    {Method::kOddsRatio, "odds-ratio", "c", "c",
     "pᵢ = πᵢ / (c + πᵢ − c·πᵢ), c solved for Σpᵢ = 1;\nthe same as moving every logit "
     "ln(πᵢ/(1 − πᵢ)) down by ln c",
     "pᵢ = πᵢ / (c + πᵢ − c·πᵢ), c solved for Σpᵢ = k;\nthe same as moving every logit "
     "ln(πᵢ/(1 − πᵢ)) down by ln c",
     RemoveOddsRatio, RemoveThenApply<RemoveOddsRatio, ApplyOddsRatio>},
    {Method::kStandardError, "standard-error", "s", "s",
     "pᵢ = πᵢ − s·√(1 − πᵢ), s = (Σ − 1) / Σⱼ√(1 − πⱼ)",
     "pᵢ = πᵢ − s·√(1 − πᵢ), s = (Σ − k) / Σⱼ√(1 − πⱼ)", RemoveStandardError,
     RemoveThenApply<RemoveStandardError, ApplyStandardError>},
}};
static_assert(InValueOrder(kMethodTable));

}  // namespace

const std::array<MethodRow, 6>& MethodTable() noexcept { return kMethodTable; }

std::string Refusal(Method method, const MethodResult& result) {
  std::string text(MethodName(method));
  text += ' ';
  text += StatusName(result.status);
  text += ": ";
  text += result.reason;
  return text;
}

bool PowerOddsForShowing(std::span<const Real> odds, int winners, Real target, int decimals,
                         std::span<Real> out, Real& payout) {
  const std::size_t n = odds.size();
  if (n > 32 || decimals < 0 || decimals > 12 || !std::isfinite(target) ||
      !(target > static_cast<Real>(winners) / static_cast<Real>(n))) {
    return false;
  }
  const auto total = static_cast<double>(static_cast<Real>(winners) / target);
  std::array<double, 32> logs, coarse_odds;  // the first n written before any is read
  const std::span<double> l(logs.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    l[i] = std::log(static_cast<double>(1.0L / odds[i]));
    if (!std::isfinite(l[i]) || !(l[i] < 0.0)) return false;
  }
  auto f = [&](double lambda) {
    BasicEvaluation<double> e{-total, 0.0};
    for (const double li : l) {
      const double p = std::exp(lambda * li);
      e.value += p;
      e.slope += p * li;
    }
    return e;
  };
  const BasicRoot<double> root =
      FindRoot(f, 1.0, {0.0, HUGE_VAL}, Slope::kDecreasing, 4.0 * DBL_EPSILON * total);
  double slack = 0.0;
  if (!root.bracketed || !(root.x > 0.0) ||
      !PowerOddsInDouble(l, root.x, total, std::span<double>(coarse_odds.data(), n), slack)) {
    return false;
  }
  Real sum = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    const Real o = coarse_odds[i];
    // Odds at 1, or so near it, or so long that another form writes them, are the Real
    // solve's to judge.
    if (!(o * (1.0L - slack) > 1.0L + 1e-9L) || !(o < 1e14L) ||
        !RoundsSurely(coarse_odds[i], decimals, slack)) {
      return false;
    }
    out[i] = o;
    sum += 1.0L / o;
  }
  payout = winners / sum;
  // The payout's error is at most the largest of its odds', and a rounding or two.
  return RoundsSurely(static_cast<double>(payout), 6, 2 * slack);
}

MethodResult RemoveMargin(Method method, std::span<const Real> implied, int winners,
                          std::span<Real> fair) {
  const Real k = winners;
  return MethodRowOf(method).remove(implied, k, fair);
}

MethodResult Reprice(Method method, std::span<const Real> odds, int winners, Real target,
                     std::span<Real> out, Parameter parameter) {
  const Real k = winners;
  const Real n = static_cast<Real>(odds.size());
  if (!std::isfinite(target) || !(target > k / n)) {
    char text[64];
    std::snprintf(text, sizeof text, "target payout %.10Lg is not above %d/%zu", target, winners,
                  odds.size());
    throw InputError(std::string(text) + ": no odds above 1 reach it");
  }
  ImpliedProbabilities(odds, out);
  return MethodRowOf(method).reprice({odds, k, target, k / target, parameter}, out);
}

}  // namespace payout::market

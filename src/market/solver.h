// A bracketed root finder for the monotone one-parameter equations of the margin methods.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

#include "market/real.h"

namespace payout::market {

// f and its derivative at one point.
template <class T>
struct BasicEvaluation {
  T value;
  T slope;
};
using Evaluation = BasicEvaluation<Real>;

// The open interval a parameter lives in; an end may be infinite. A finite end is never
// evaluated unless it is the starting guess.
template <class T>
struct BasicDomain {
  T lo;
  T hi;
};
using Domain = BasicDomain<Real>;

// Which way f goes as its parameter grows.
enum class Slope { kIncreasing, kDecreasing };

template <class T>
struct BasicRoot {
  T x;
  T value;          // f(x)
  int evaluations;  // every call of f, the widening steps included
  bool bracketed;   // a sign change was found; false means no root was reached
};
using Root = BasicRoot<Real>;

// Finds x in `domain` with f(x) = 0 for an f that goes the way `slope` says on the domain,
// starting at `guess`.
//
// From the guess the bracket widens itself towards the root, each step at least twice the last
// (halfway to a finite end of the domain), until f changes sign. Inside the bracket Newton steps
// are taken from the better end; a step that would leave the bracket, or that follows a Newton
// step which did not halve |f|, is replaced by bisection.
// Stops when |f| <= stop, when a Newton step moves x by a few units in the last place, or when
// the bracket cannot shrink any more.
// Every step is taken in T: the margin methods solve in Real, and the power method first in
// double, for a cheap approach to the root that one Real Newton step then finishes.
template <class T, class F>
BasicRoot<T> FindRoot(F f, T guess, BasicDomain<T> domain, Slope slope, T stop) {
  constexpr int kMaxEvaluations = 200;
  constexpr T kUlps = 16 * std::numeric_limits<T>::epsilon();
  BasicRoot<T> root{guess, T(0), 0, false};
  BasicEvaluation<T> at = f(guess);
  ++root.evaluations;
  root.value = at.value;
  if (std::fabs(at.value) <= stop) {
    root.bracketed = true;
    return root;
  }
  if (!std::isfinite(at.value)) return root;

  // The side of the guess the root lies on.
  const T direction = ((at.value > T(0)) == (slope == Slope::kIncreasing)) ? T(-1) : T(1);
  T a = guess;
  BasicEvaluation<T> fa = at;
  T b = guess;
  BasicEvaluation<T> fb = at;
  T step = T(0);
  auto newton_length = [](const BasicEvaluation<T>& e) {
    const T d = std::fabs(e.value / e.slope);
    return std::isfinite(d) ? d : T(0);
  };
  for (;;) {
    // A Newton step overshot by half usually crosses the root at once.
    T length = T(1.5) * newton_length(fa);
    if (step > T(0) && length < T(2) * step) length = T(2) * step;
    if (length == T(0)) length = std::fmax(T(0.5), std::fabs(a) * T(0.5));
    step = length;
    b = a + direction * length;
    const T end = direction < T(0) ? domain.lo : domain.hi;
    if (std::isfinite(end) && (direction < T(0) ? b <= end : b >= end)) b = a + (end - a) / T(2);
    if (b == a || root.evaluations >= kMaxEvaluations) {
      root.x = a;
      root.value = fa.value;
      return root;
    }
    fb = f(b);
    ++root.evaluations;
    if (!std::isfinite(fb.value)) {
      // Past the range where f can be evaluated: come back halfway.
      step = T(0);
      domain = direction < 0 ? BasicDomain<T>{b, domain.hi} : BasicDomain<T>{domain.lo, b};
      continue;
    }
    if (std::fabs(fb.value) <= stop) {
      root = {b, fb.value, root.evaluations, true};
      return root;
    }
    if ((fb.value > T(0)) != (fa.value > T(0))) break;
    a = b;
    fa = fb;
  }

  root.bracketed = true;
  T lo = a < b ? a : b;
  T hi = a < b ? b : a;
  BasicEvaluation<T> flo = a < b ? fa : fb;
  BasicEvaluation<T> fhi = a < b ? fb : fa;
  bool slow = false;  // the last Newton step did not halve |f|: bisect once
  while (root.evaluations < kMaxEvaluations) {
    const bool from_lo = std::fabs(flo.value) < std::fabs(fhi.value);
    const T x0 = from_lo ? lo : hi;
    const BasicEvaluation<T>& e0 = from_lo ? flo : fhi;
    T x = x0 - e0.value / e0.slope;
    const bool newton = !slow && std::isfinite(x) && x > lo && x < hi;
    if (!newton) x = lo + (hi - lo) / T(2);
    if (x <= lo || x >= hi) {
      // The bracket is two neighbouring numbers.
      root.x = x0;
      root.value = e0.value;
      return root;
    }
    const BasicEvaluation<T> e = f(x);
    ++root.evaluations;
    root.x = x;
    root.value = e.value;
    if (std::fabs(e.value) <= stop) return root;
    if (newton && std::fabs(x - x0) <= kUlps * std::fabs(x)) return root;
    slow = newton && std::fabs(e.value) > std::fabs(e0.value) / T(2);
    if ((e.value > T(0)) == (flo.value > T(0))) {
      lo = x;
      flo = e;
    } else {
      hi = x;
      fhi = e;
    }
  }
  return root;
}

}  // namespace payout::market

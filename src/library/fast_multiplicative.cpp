#include "library/fast_multiplicative.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "market/real.h"

namespace payout::library {
namespace {

// A double-double: the value hi + lo with |lo| at most half an ulp of hi. Every operation is
// built from the error-free steps below; the build contracts nothing into fused multiply-adds
// (-ffp-contract=off), which would break them.
struct Pair {
  double hi;
  double lo;
};

// a + b exactly, for any a and b.
Pair TwoSum(double a, double b) noexcept {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b|.
Pair QuickTwoSum(double a, double b) noexcept {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split into two halves of 26 bits each, exact for |a| below 2^996.
Pair Split(double a) noexcept {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b exactly (Dekker).
Pair TwoProduct(double a, double b) noexcept {
  const double p = a * b;
  const Pair x = Split(a);
  const Pair y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Pair Add(Pair a, Pair b) noexcept {
  Pair s = TwoSum(a.hi, b.hi);
  const Pair t = TwoSum(a.lo, b.lo);
  s = QuickTwoSum(s.hi, s.lo + t.hi);
  return QuickTwoSum(s.hi, s.lo + t.lo);
}

Pair Multiply(Pair a, Pair b) noexcept {
  const Pair p = TwoProduct(a.hi, b.hi);
  return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// 1 / a: the double quotient and one correction from its exact remainder 1 - q·a.
Pair Reciprocal(Pair a) noexcept {
  const double q = 1.0 / a.hi;
  const Pair p = TwoProduct(q, a.hi);
  // 1 - p.hi is exact: p.hi lies within a few ulps of 1.
  const double remainder = ((1.0 - p.hi) - p.lo) - q * a.lo;
  return QuickTwoSum(q, remainder * q);
}

// The largest odds taken: their reciprocals stay far from the subnormal range, where the
// error-free steps stop being exact.
constexpr double kMaxOdds = 0x1p50;
constexpr int kMaxWinners = 1 << 20;

// How far the double-double value may lie from the exact one, relative to it: each step above
// is within a few 2^-106 of its exact result, and a market takes about 4 + 3 steps an outcome;
// 2^-96 leaves room for markets of up to some hundred outcomes, and more.
constexpr double kPairError = 0x1p-96;

// Whether every double within `error` of hi + lo rounds to hi: no midpoint between hi and its
// neighbours lies that close.
bool RoundsToHi(Pair v, double error) noexcept {
  // The neighbours by their bits (std::bit_cast is missing from emscripten's C++ library).
  std::uint64_t bits;
  std::memcpy(&bits, &v.hi, sizeof bits);
  double above, below;
  const std::uint64_t next = bits + 1, previous = bits - 1;
  std::memcpy(&above, &next, sizeof above);
  std::memcpy(&below, &previous, sizeof below);
  const double up = above - v.hi;
  const double down = v.hi - below;
  // Twice the error: the sum below rounds too, by far less than the error itself.
  return std::fabs(v.lo) + 2.0 * error < 0.5 * (up < down ? up : down);
}

}  // namespace

bool MultiplicativeInDoubles(std::span<const double> odds, int winners,
                             std::span<double> out) noexcept {
  const std::size_t n = odds.size();
  if (n < 2 || out.size() < n || winners < 1 || winners > kMaxWinners ||
      static_cast<std::size_t>(winners) >= n) {
    return false;
  }
  // Relative error of the Real value: one rounding for 1/o, n - 1 for the sum, one each for
  // the product by k and the quotient, with room to spare.
  const double real_error =
      static_cast<double>(n + 5) * std::ldexp(1.0, -std::numeric_limits<market::Real>::digits);
  const double relative = real_error + kPairError;

  // The reciprocals are kept for the second loop in small markets, made again in large ones.
  constexpr std::size_t kKept = 16;
  Pair kept[kKept];
  Pair sum{0.0, 0.0};
  for (std::size_t i = 0; i < n; ++i) {
    const double o = odds[i];
    if (!(o > 1.0) || !(o <= kMaxOdds)) return false;
    const Pair implied = Reciprocal({o, 0.0});
    if (i < kKept) kept[i] = implied;
    sum = Add(sum, implied);
  }
  Pair scale = Reciprocal(sum);
  if (winners != 1) scale = Multiply(scale, {static_cast<double>(winners), 0.0});
  for (std::size_t i = 0; i < n; ++i) {
    const Pair p = Multiply(i < kKept ? kept[i] : Reciprocal({odds[i], 0.0}), scale);
    if (!RoundsToHi(p, relative * p.hi)) return false;
    out[i] = p.hi;
  }
  return true;
}

}  // namespace payout::library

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

// Relative error of the Real value of a market of n outcomes: one rounding for 1/o, n - 1 for
// the sum, one each for the product by k and the quotient, with room to spare.
double RealError(std::size_t n) noexcept {
  return static_cast<double>(n + 5) * std::ldexp(1.0, -std::numeric_limits<market::Real>::digits);
}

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

// ---- Markets of two and three outcomes, without reciprocals of each odds.
//
// With one winner (or two of three) p_i = k (1/o_i) / sum(1/o_j) is the ratio of products of
// the other odds: o1 / (o0 + o1) for two outcomes, o1 o2 / (o1 o2 + o0 o2 + o0 o1) for three.
// Each numerator is held as a head (a product of 26-bit halves, exact) and a tail, the divisor
// the same way; one division a market and one correction of each quotient from its remainder
// then give about 75 correct bits, which is what the rounding test needs.

// How far these values may lie from the exact ones, relative to them: the analysis gives some
// 2^-74 (the heads exact, the tails within 2^-77, the correction within 2^-75); 2^-70 keeps a
// margin and still leaves a midpoint within reach of about one value in 2^16.
constexpr double kSmallError = 0x1p-70;

// The top 26 bits of a (Veltkamp), so that the product of two such heads is exact.
inline double Head(double a) noexcept { return Split(a).hi; }

// A divisor: its 26-bit head, the rest of it, and its reciprocal to about 2^-52.
struct Divisor {
  double head;
  double rest;
  double reciprocal;
};

// The divisor head + tail (the tail small beside the head), halved for two winners (exactly).
template <bool kHalve = false>
inline Divisor MakeDivisor(double head, double tail) noexcept {
  const double h = Head(head);
  const double rest = (head - h) + tail;
  if (kHalve) return {0.5 * h, 0.5 * rest, 1.0 / (0.5 * (head + tail))};
  return {h, rest, 1.0 / (head + tail)};
}

// The rounding test's margin for values within `relative` of the exact ones: the bound itself
// and a sixteenth more, which covers its own rounding and that of the sums below with room.
double Margin(double relative) noexcept { return relative + relative / 16; }

// (a + b) / d, a exact and b small beside it, rounded to double into `out`; false when a
// midpoint lies too close to tell. The value and its error bound are q + correction ± q·margin:
// when both ends round to the same double, rounding being monotonic, so does every value
// between them, the wide one among them.
inline bool Quotient(double a, double b, const Divisor& d, double margin, double& out) noexcept {
  const double q = Head((a + b) * d.reciprocal);
  // q d.head is exact and within a factor 2 of a, so the first difference is exact too.
  const double remainder = (a - q * d.head) + (b - q * d.rest);
  const double correction = remainder * d.reciprocal;
  const double bound = q * margin;
  const double low = q + (correction - bound);
  out = low;
  return low == q + (correction + bound);
}

inline bool InRange(double o) noexcept { return o > 1.0 && o <= kMaxOdds; }

std::size_t TwoOutcomes(const double* odds, std::size_t markets, double* out) noexcept {
  const double margin = Margin(kSmallError + RealError(2));
  for (std::size_t m = 0; m < markets; ++m, odds += 2, out += 2) {
    const double o0 = odds[0], o1 = odds[1];
    const Pair sum = TwoSum(o0, o1);
    const Divisor d = MakeDivisor(sum.hi, sum.lo);
    bool ok = InRange(o0) & InRange(o1);
    ok &= Quotient(o1, 0.0, d, margin, out[0]);
    ok &= Quotient(o0, 0.0, d, margin, out[1]);
    if (!ok) return m;
  }
  return markets;
}

// o_j o_k as an exact head (the product of the 26-bit heads) and a tail within 2^-77 of the
// rest.
struct Product {
  double head;
  double tail;
};

template <bool kTwoWinners>
std::size_t ThreeOutcomes(const double* odds, std::size_t markets, double* out) noexcept {
  const double margin = Margin(kSmallError + RealError(3));
  for (std::size_t m = 0; m < markets; ++m, odds += 3, out += 3) {
    const double o0 = odds[0], o1 = odds[1], o2 = odds[2];
    const double h0 = Head(o0), h1 = Head(o1), h2 = Head(o2);
    const double l0 = o0 - h0, l1 = o1 - h1, l2 = o2 - h2;
    const Product n0{h1 * h2, h1 * l2 + l1 * o2};
    const Product n1{h0 * h2, h0 * l2 + l0 * o2};
    const Product n2{h0 * h1, h0 * l1 + l0 * o1};
    // The heads' sum exactly (two TwoSums), the tails with the sums' errors.
    const Pair s1 = TwoSum(n0.head, n1.head);
    const Pair s2 = TwoSum(s1.hi, n2.head);
    const Divisor d =
        MakeDivisor<kTwoWinners>(s2.hi, (s1.lo + s2.lo) + ((n0.tail + n1.tail) + n2.tail));
    bool ok = InRange(o0) & InRange(o1) & InRange(o2);
    ok &= Quotient(n0.head, n0.tail, d, margin, out[0]);
    ok &= Quotient(n1.head, n1.tail, d, margin, out[1]);
    ok &= Quotient(n2.head, n2.tail, d, margin, out[2]);
    if (!ok) return m;
  }
  return markets;
}

}  // namespace

bool MultiplicativeInDoubles(std::span<const double> odds, int winners,
                             std::span<double> out) noexcept {
  const std::size_t n = odds.size();
  if (n < 2 || out.size() < n || winners < 1 || winners > kMaxWinners ||
      static_cast<std::size_t>(winners) >= n) {
    return false;
  }
  const double relative = RealError(n) + kPairError;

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

std::size_t MultiplicativeMarketsInDoubles(std::span<const double> odds, std::size_t outcomes,
                                           int winners, std::span<double> out) noexcept {
  if (outcomes == 0 || out.size() < odds.size()) return 0;
  const std::size_t markets = odds.size() / outcomes;
  if (outcomes == 2 && winners == 1) return TwoOutcomes(odds.data(), markets, out.data());
  if (outcomes == 3 && winners == 1) return ThreeOutcomes<false>(odds.data(), markets, out.data());
  if (outcomes == 3 && winners == 2) return ThreeOutcomes<true>(odds.data(), markets, out.data());
  for (std::size_t m = 0; m < markets; ++m) {
    if (!MultiplicativeInDoubles(odds.subspan(m * outcomes, outcomes), winners,
                                 out.subspan(m * outcomes, outcomes))) {
      return m;
    }
  }
  return markets;
}

}  // namespace payout::library

#include "numtext/exact_scale.h"

#include "extended/extended.h"
#include "extended/round_pack.h"
#include "extended/soft_float.h"
#include "numtext/pow10.h"

namespace payout {
namespace {

Extended WithSign(Extended x, Sign sign) noexcept { return sign == Sign::kMinus ? x.Negated() : x; }

}  // namespace

// exact / 10^k for 1 <= k <= 19, rounded once: the model's division, as 10^k is exact.
void DivideExactly(std::uint64_t exact, int k, Sign sign, Working& out) noexcept {
  FpFlags ignored = 0;
  out = WithSign(
      soft::Divide(soft::FromInteger(exact), soft::FromInteger(kPow10Integer[k]), ignored), sign);
}

// exact / 10^k for 1 <= k <= 19 by one multiplication with the truncated reciprocal: the top
// 128 bits of the product lie at most 2 units below the exact quotient's, so only a fraction
// just below one half can round the wrong way; those go to DivideExactly. An exact tie cannot
// occur: m / 10^k with 64 significant bits or fewer has no 65th bit to tie on.
void DivideByReciprocal(std::uint64_t exact, int k, Sign sign, Working& out) noexcept {
  const Reciprocal128& r = kPow10Reciprocal[k];
  const int z = __builtin_clzll(exact);
  const std::uint64_t w = exact << z;
  const Uint128 low_product = static_cast<Uint128>(w) * r.low;
  Uint128 top = static_cast<Uint128>(w) * r.high + static_cast<std::uint64_t>(low_product >> 64);
  // top * 2^-(64 + exponent + z) is the quotient, a little below it.
  // The top bit set by a shift of 0 or 1, half the time each: no branch on it.
  const auto shift = static_cast<int>(1 - (top >> 127));
  top <<= shift;
  const int lsb = -(r.exponent + z) - shift;
  const auto fraction = static_cast<std::uint64_t>(top);
  constexpr std::uint64_t kHalf = 1ULL << 63;
  if (fraction - (kHalf - 8) < 8) {  // within 4 units of 2^-64 below one half
    DivideExactly(exact, k, sign, out);
    return;
  }
  FpFlags ignored = 0;
  out = RoundPack(sign == Sign::kMinus,
                  lsb + Extended::kSignificandBits - 1 + Extended::kExponentBias,
                  static_cast<std::uint64_t>(top >> 64), fraction, ignored);
}

// exact * 10^n for |n| <= 19, rounded once to nearest, ties to even, in integer registers: the
// same value the unit's one multiplication or division gives, without touching the unit.
void ScaleInIntegers(std::uint64_t exact, int n, Sign sign, Working& out) noexcept {
  if (exact == 0) {
    out = Extended::Zero(sign == Sign::kMinus);
  } else if (n >= 0) {
    FpFlags ignored = 0;
    out = WithSign(
        soft::Multiply(soft::FromInteger(exact), soft::FromInteger(kPow10Integer[n]), ignored),
        sign);
  } else {
    DivideByReciprocal(exact, -n, sign, out);
  }
}

}  // namespace payout

#include "calc/exact_scale.h"

#include "calc/extended.h"
#include "calc/pow10.h"

namespace payout {
namespace {

// GCC and Clang on x86-64 have it; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 Uint128;

// The integer q (not zero) rounded to 64 significant bits, to nearest, ties to even.
void RoundInteger(Uint128 q, bool negative, Working& out) noexcept {
  const auto high = static_cast<std::uint64_t>(q >> 64);
  if (high == 0) {
    const auto low = static_cast<std::uint64_t>(q);
    const int shift = __builtin_clzll(low);
    Extended::Compose(low << shift, -shift, negative, out);
    return;
  }
  const int shift = 64 - __builtin_clzll(high);  // bits below the 64 that stay
  auto kept = static_cast<std::uint64_t>(q >> shift);
  const Uint128 rest = q & ((static_cast<Uint128>(1) << shift) - 1);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  int e = shift;
  if (rest > half || (rest == half && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = Extended::kIntegerBit;
      ++e;
    }
  }
  Extended::Compose(kept, e, negative, out);
}

}  // namespace

// exact / 10^k for 1 <= k <= 19, rounded once: exact * 2^s / 10^k with s chosen so that the
// quotient has 64 bits, and the remainder of that one division says which way to round.
void DivideExactly(std::uint64_t exact, int k, bool negative, Working& out) noexcept {
  const std::uint64_t divisor = kPow10Integer[k];
  int s = 64 + (64 - __builtin_clzll(divisor)) - (64 - __builtin_clzll(exact));
  Uint128 numerator = static_cast<Uint128>(exact) << s;
  if (static_cast<std::uint64_t>(numerator >> 64) >= divisor) {  // the quotient had 65 bits
    numerator >>= 1;
    --s;
  }
  std::uint64_t kept, remainder;
  asm("divq %4"
      : "=a"(kept), "=d"(remainder)
      : "a"(static_cast<std::uint64_t>(numerator)),
        "d"(static_cast<std::uint64_t>(numerator >> 64)), "rm"(divisor));
  if (remainder > divisor - remainder || (remainder == divisor - remainder && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = Extended::kIntegerBit;
      --s;
    }
  }
  Extended::Compose(kept, -s, negative, out);
}

// exact / 10^k for 1 <= k <= 19 by one multiplication with the truncated reciprocal: the top
// 128 bits of the product lie at most 2 units below the exact quotient's, so only a fraction
// just below one half can round the wrong way; those go to DivideExactly. An exact tie cannot
// occur: m / 10^k with 64 significant bits or fewer has no 65th bit to tie on.
void DivideByReciprocal(std::uint64_t exact, int k, bool negative, Working& out) noexcept {
  const Reciprocal128& r = kPow10Reciprocal[k];
  const int z = __builtin_clzll(exact);
  const std::uint64_t w = exact << z;
  const Uint128 low_product = static_cast<Uint128>(w) * r.low;
  Uint128 top = static_cast<Uint128>(w) * r.high + static_cast<std::uint64_t>(low_product >> 64);
  // top * 2^-(64 + exponent + z) is the quotient, a little below it.
  int lsb = -(r.exponent + z);
  if ((top >> 127) == 0) {
    top <<= 1;
    --lsb;
  }
  auto kept = static_cast<std::uint64_t>(top >> 64);
  const auto fraction = static_cast<std::uint64_t>(top);
  constexpr std::uint64_t kHalf = 1ULL << 63;
  if (fraction - (kHalf - 8) < 8) {  // within 4 units of 2^-64 below one half
    DivideExactly(exact, k, negative, out);
    return;
  }
  if (fraction >= kHalf) {
    if (++kept == 0) {
      kept = Extended::kIntegerBit;
      ++lsb;
    }
  }
  Extended::Compose(kept, lsb, negative, out);
}

// exact * 10^n for |n| <= 19, rounded once to nearest, ties to even, in integer registers: the
// same value the unit's one multiplication or division gives, without loading a control word.
void ScaleInIntegers(std::uint64_t exact, int n, bool negative, Working& out) noexcept {
  if (exact == 0) {
    out = negative ? -0.0L : 0.0L;
  } else if (n >= 0) {
    RoundInteger(static_cast<Uint128>(exact) * kPow10Integer[n], negative, out);
  } else {
    DivideByReciprocal(exact, -n, negative, out);
  }
}

}  // namespace payout

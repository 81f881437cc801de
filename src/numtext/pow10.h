// Powers of ten in working precision and the scaling rule that multiplies by them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "extended/extended.h"
#include "extended/fp_flags.h"
#include "extended/precision.h"

namespace payout {

// 10^-k as high * 2^64 + low times 2^-(128 + exponent), truncated: the 128 bits of 2^(128 +
// exponent) / 10^k below its value, with 2^exponent <= 10^k < 2^(exponent + 1).
struct Reciprocal128 {
  std::uint64_t high;
  std::uint64_t low;
  int exponent;
};

// The extended values nearest to 10^0..10^31, 10^0..10^480 in steps of 32 and 10^0..10^4608 in
// steps of 512 (10^0..10^27 are exact); the reciprocals of 10^1..10^19.
#include "numtext/pow10_tables.inc"

// 10^0..10^19 as integers: every power of ten a 64-bit integer holds.
inline constexpr std::uint64_t kPow10Integer[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

// 10^0..10^27 in a binary floating type of 64 significand bits or more (long double on x86 and
// binary128), where each is exact: 10^k = 5^k * 2^k, and 5^27 < 2^64.
inline constexpr int kExactPow10Count = 28;
template <typename Real>
inline constexpr std::array<Real, kExactPow10Count> kPow10Exact = [] {
  static_assert(std::numeric_limits<Real>::digits >= 64);
  std::array<Real, kExactPow10Count> powers{};
  Real power = 1;
  for (Real& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

inline constexpr int kPow10SmallCount = 32;
inline constexpr int kPow10MediumCount = 16;
inline constexpr int kPow10LargeCount = 10;
// Below 10^-5119 the scaling gives zero outright.
inline constexpr std::int64_t kScaleZeroBelow = -5120;

// value * 10^n, each multiplication (n > 0) or division (n < 0) rounded to working precision,
// the flags of every step ORed into `flags`. |n| <= 31 takes one step; larger |n| is split into
// |n| mod 32, 32 * ((|n| div 32) mod 16) and 512 * (|n| div 512), applied in that order,
// skipping zero parts. n <= -5120 gives zero.
//   ScaleByPowerOfTen(895, -3, flags) -> 895 / 1000 rounded once.
Working ScaleByPowerOfTen(Working value, std::int64_t n, FpFlags& flags) noexcept;

}  // namespace payout

// Powers of ten in working precision and the scaling rule that multiplies by them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "extended/extended.h"
#include "extended/fp_flags.h"
#include "extended/precision.h"
#include "extended/round_pack.h"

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

// floor(x / 10^k) for x below 2^63 and k from 0 to 19, by one multiplication and no division:
// with L = ceil(log2 10^k), m = ceil(2^(63 + L) / 10^k) is below 2^64, and x * m / 2^(63 + L)
// lies above x / 10^k by less than x / 2^(63 + L) < 2^-L <= 10^-k, too little to reach the next
// integer.
//   DivideByPowerOfTen(123456, 3) -> 123.
struct Pow10Divider {
  std::uint64_t multiplier;
  int shift;
};
inline constexpr auto kPow10Dividers = [] {
  std::array<Pow10Divider, 20> dividers{};
  for (std::size_t k = 0; k < dividers.size(); ++k) {
    const std::uint64_t power = kPow10Integer[k];
    const int bits = 64 - std::countl_zero(power - 1);
    const Uint128 scaled = Uint128{1} << (63 + bits);
    dividers[k] = {static_cast<std::uint64_t>(scaled / power + (scaled % power != 0 ? 1 : 0)),
                   63 + bits};
  }
  return dividers;
}();
inline std::uint64_t DivideByPowerOfTen(std::uint64_t x, int k) noexcept {
  const Pow10Divider& d = kPow10Dividers[static_cast<std::size_t>(k)];
  return static_cast<std::uint64_t>((static_cast<Uint128>(x) * d.multiplier) >> d.shift);
}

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

// Operands for checking the 80-bit arithmetic against a reference: special values that each
// rule turns on, and a seeded generator of forced exponents and significands mixed with random
// bits (the shape of Berkeley TestFloat's cases).
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "extended/extended.h"

namespace payout::testing {

inline std::string HexOf(const Extended& x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent(),
                static_cast<unsigned long long>(x.Significand()));
  return text;
}

inline Extended Bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromParts(significand, sign_exponent);
}

// A canonical encoding of `x`: the integer bit set exactly when the exponent is not zero.
inline Extended Canonical(const Extended& x) {
  if (x.BiasedExponent() == 0) {
    return Extended::FromParts(x.Significand() & ~Extended::kIntegerBit, x.SignExponent());
  }
  return Extended::FromParts(x.Significand() | Extended::kIntegerBit, x.SignExponent());
}

// Both signs of each value.
inline std::vector<Extended> SpecialOperands() {
  constexpr std::uint64_t kOne = 1ULL << 63;
  const std::vector<Extended> positive = {
      Bits(0, 0),                                 // zero
      Bits(0x3FFF, kOne),                         // 1
      Bits(0x3FFF, kOne | 1),                     // 1 + ulp
      Bits(0x3FFE, ~0ULL),                        // 1 - ulp / 2
      Bits(0x3FFF, ~0ULL),                        // all ones: carries
      Bits(0x3FFF, 0xC000000000000000ULL),        // 1.5
      Bits(0x4000, kOne | 0x8000000000ULL),       // beyond single precision
      Bits(0x3FFF, kOne | 0x10000000000ULL),      // a single's last place
      Bits(0x3FFF, kOne | 0x8000000000ULL),       // half a single's last place: a tie
      Bits(0x3FFF, kOne | 0x18000000000ULL),      // a tie of the other parity
      Bits(0x4002, 0xA000000000000000ULL),        // 10
      Bits(0x3FFB, 0xCCCCCCCCCCCCCCCDULL),        // 0.1
      Bits(0, 1),                                 // smallest denormal
      Bits(0, 0x7FFFFFFFFFFFFFFFULL),             // largest denormal
      Bits(0, 0x4000000000000000ULL),             // half the smallest normal
      Bits(1, kOne),                              // smallest normal
      Bits(1, ~0ULL),                             // just below 2^-16381
      Bits(1, 0x8000000080000000ULL),             // 2^-16382 (1 + 2^-32)
      Bits(0, 0x7FFFFFFF80000000ULL),             // 2^-16382 (1 - 2^-32)
      Bits(2, kOne),                              // 2^-16381
      Bits(0x7FFE, ~0ULL),                        // largest finite
      Bits(0x7FFE, kOne),                         // half of 2^16384
      Bits(0x7FFD, ~0ULL),                        // a step below the overflow threshold
      Bits(0x7FFF, kOne),                         // infinity
      Bits(0x7FFF, 0xC000000000000000ULL),        // quiet NaN
      Bits(0x7FFF, 0xC000000000000001ULL),        // quiet NaN, other payload
      Bits(0x7FFF, 0x8000000000000001ULL),        // signalling NaN
      Bits(0x7FFF, 0xA000000000000000ULL),        // signalling NaN, other payload
      Bits(0x3FFF + 127, ~0ULL),                  // above the largest single
      Bits(0x3FFF + 127, 0xFFFFFF7FFFFFFFFFULL),  // just below the single overflow threshold
      Bits(0x3FFF + 127, 0xFFFFFF8000000000ULL),  // the single overflow threshold
      Bits(0x3FFF - 126, kOne),                   // smallest normal single
      Bits(0x3FFF - 127, 0xFFFFFF8000000000ULL),  // rounds up to it: not tiny
      Bits(0x3FFF - 127, 0xFFFFFF7FFFFFFFFFULL),  // stays below: tiny
      Bits(0x3FFF - 149, kOne),                   // smallest denormal single
      Bits(0x3FFF - 150, kOne),                   // half of it: a tie to zero
      Bits(0x3FFF - 150, kOne | 1),               // just above: rounds up
      Bits(0x3FFF - 151, ~0ULL),                  // below the half
  };
  std::vector<Extended> out;
  for (const Extended& x : positive) {
    out.push_back(x);
    out.push_back(x.Negated());
  }
  return out;
}

// Random operands: a forced or random exponent and significand, and a random sign.
class OperandGenerator {
 public:
  explicit OperandGenerator(std::uint64_t seed) : random_(seed) {}

  Extended Next() {
    const std::uint64_t pick = random_();
    return Canonical(
        Bits(static_cast<std::uint16_t>(Exponent(pick) | ((pick >> 63) != 0 ? 0x8000 : 0)),
             Significand(pick >> 8)));
  }

  // Around a biased exponent, for operations whose interesting cases lie in one band.
  Extended Near(int biased, int spread) {
    const std::uint64_t pick = random_();
    const int e =
        biased + static_cast<int>(pick % static_cast<std::uint64_t>(2 * spread + 1)) - spread;
    const int clamped = e < 0 ? 0 : e > 0x7FFE ? 0x7FFE : e;
    return Canonical(Bits(static_cast<std::uint16_t>(clamped | ((pick >> 63) != 0 ? 0x8000 : 0)),
                          Significand(pick >> 8)));
  }

  std::uint64_t Raw() { return random_(); }

 private:
  int Exponent(std::uint64_t pick) {
    static constexpr int kForced[] = {0,      1,      2,      0x3FFE, 0x3FFF, 0x4000,
                                      0x7FFD, 0x7FFE, 0x7FFF, 0x3F80, 0x407F, 0x3F6A};
    switch (pick & 7) {
      case 0:
        return kForced[(pick >> 3) % (sizeof kForced / sizeof kForced[0])];
      case 1:  // near underflow
        return static_cast<int>((pick >> 3) % 80);
      case 2:  // near overflow
        return 0x7FFE - static_cast<int>((pick >> 3) % 80);
      case 3:  // near the single range's ends
        return 0x3FFF - 150 + static_cast<int>((pick >> 3) % 30);
      default:  // around one, where the formulas run
        return 0x3FFF - 64 + static_cast<int>((pick >> 3) % 128);
    }
  }

  std::uint64_t Significand(std::uint64_t pick) {
    const std::uint64_t bits = random_();
    std::uint64_t s;
    switch (pick & 7) {
      case 0:
        s = 0;
        break;
      case 1:
        s = ~0ULL;
        break;
      case 2:
        s = 1ULL << (bits % 64);
        break;
      case 3:
        s = ~0ULL << (bits % 64);
        break;  // a run of ones
      case 4:
        s = ~0ULL >> (bits % 64);
        break;  // a run of zeros
      case 5:
        s = (bits & 0xFFFFFF0000000000ULL) | (pick & 0xFF);
        break;  // single-like
      default:
        s = bits;
        break;
    }
    // Mostly canonical: the integer bit follows the exponent (set above zero, clear at zero).
    return s | Extended::kIntegerBit;
  }

  std::mt19937_64 random_;
};

}  // namespace payout::testing

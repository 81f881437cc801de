#include "calc/payout.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "calc/float_env.h"

namespace payout {
namespace {

// Each helper runs exactly one rounded x87 operation between clearing and reading the flags;
// the asm operands pin the operation between the two.
Working Divide(Working a, Working b) {
  x87::ClearFlagsBefore(a, b);
  const Working r = a / b;
  RaiseOnErrorFlags(x87::FlagsAfter(r));
  return r;
}

Working Add(Working a, Working b) {
  x87::ClearFlagsBefore(a, b);
  const Working r = a + b;
  RaiseOnErrorFlags(x87::FlagsAfter(r));
  return r;
}

Working Multiply(Working a, Working b) {
  x87::ClearFlagsBefore(a, b);
  const Working r = a * b;
  RaiseOnErrorFlags(x87::FlagsAfter(r));
  return r;
}

// Clearing and reading the x87 flags costs more than all the arithmetic of a formula. So each
// operation first looks at its operands: where no step can fault (a zero, infinite or too large
// operand is needed for that), the steps run without the flags, to the same values bit for bit:
// the same operations, in the same order, with the same rounding. Everything else takes the
// checked steps above, which raise the first fault's error.

bool IsFiniteNonZero(Odds x) noexcept { return std::isfinite(x) && x != 0.0f; }

// x rounded to an Odds value (to nearest, ties to even) on its bits, without the unit: for
// zero and for normal values below 2^127, where the unit's store to single precision cannot
// fault. False for any other value.
bool NarrowQuietly(Working x, Odds& out) noexcept {
  unsigned char bytes[sizeof(Working)];
  std::memcpy(bytes, &x, sizeof bytes);
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  const std::uint32_t sign = (sign_exponent & 0x8000) != 0 ? 0x80000000U : 0;
  const int biased = sign_exponent & 0x7FFF;
  std::uint32_t bits;
  if (biased == 0 && significand == 0) {
    bits = sign;
  } else if (biased == 0 || (significand >> 63) == 0 || biased >= 16383 + 127) {
    return false;  // denormals, unnormals, 2^127 and above, infinities, NaNs
  } else {
    const int e = biased - 16383;  // x = significand * 2^(e - 63)
    // Bits of the significand that go: 40 for a normal Odds value; more below 2^-126, where
    // the value is counted in units of 2^-149.
    const int drop = e >= -126 ? 40 : -(e + 86);
    std::uint64_t kept = 0;
    if (drop <= 64) {
      kept = drop == 64 ? 0 : significand >> drop;
      const std::uint64_t rest = drop == 64 ? significand : significand & ((1ULL << drop) - 1);
      const std::uint64_t half = 1ULL << (drop - 1);
      if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    }
    if (e >= -126) {
      // kept is 2^23 to 2^24; 2^24 (a carry) is the next binade, so the encoding just adds up.
      bits =
          sign | ((static_cast<std::uint32_t>(e + 126) << 23) + static_cast<std::uint32_t>(kept));
    } else {
      bits = sign | static_cast<std::uint32_t>(kept);  // 2^23 is the smallest normal
    }
  }
  std::memcpy(&out, &bits, sizeof out);
  return true;
}

Odds NarrowChecked(Working x) {
  Odds narrowed;
  std::uint16_t sw;
  // One x87 store to single precision, so the unit's own rounding and overflow apply.
  asm volatile("fnclex\n\tfsts %0\n\tfnstsw %1" : "=m"(narrowed), "=am"(sw) : "t"(x));
  RaiseOnErrorFlags(sw & kAllFlags);
  return narrowed;
}

Odds CheckedPayoutRate(Odds win, Odds draw, Odds loss) {
  const Working t = Divide(1.0L, win);
  const Working u = Divide(1.0L, draw);
  Working s = Add(t, u);
  const Working v = Divide(1.0L, loss);
  s = Add(s, v);
  const Working q = Divide(1.0L, s);
  return NarrowChecked(q);
}

}  // namespace

Odds NarrowToOdds(Working x) {
  Odds narrowed;
  if (NarrowQuietly(x, narrowed)) return narrowed;
  return NarrowChecked(x);
}

Odds PayoutRate(Odds win, Odds draw, Odds loss) {
  // Finite non-zero odds give reciprocals between 2^-128 and 2^149, so no step but the last
  // division (by a sum that cancelled to zero) and the narrowing can fault.
  if (IsFiniteNonZero(win) && IsFiniteNonZero(draw) && IsFiniteNonZero(loss)) {
    const Working t = 1.0L / Working{win};
    const Working u = 1.0L / Working{draw};
    Working s = t + u;
    const Working v = 1.0L / Working{loss};
    s = s + v;
    Odds rate;
    if (s != 0.0L && NarrowQuietly(1.0L / s, rate)) return rate;
  }
  return CheckedPayoutRate(win, draw, loss);
}

Working ConvertOdds(Odds odds, Odds target, Odds rate) {
  // The product of two finite Odds values is exact; divided by a finite non-zero Odds value it
  // stays below 2^405: nothing can fault.
  if (std::isfinite(odds) && std::isfinite(target) && IsFiniteNonZero(rate)) {
    const Working p = Working{odds} * Working{target};
    return p / Working{rate};
  }
  const Working p = Multiply(odds, target);
  return Divide(p, rate);
}

}  // namespace payout

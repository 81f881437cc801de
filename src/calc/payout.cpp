#include "calc/payout.h"

#include <cstdint>
#include <cstring>

#include "calc/extended.h"
#include "calc/float_env.h"
#include "calc/payout_steps.h"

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

// One x87 store to single precision: the unit's own rounding, underflow and overflow.
Odds Narrow(Working x) noexcept { return static_cast<Odds>(x); }

// Reads the flags once `result` has been stored.
std::uint16_t ErrorFlagsAfter(const Odds& result) noexcept {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : "m"(result));
  return sw & kErrorFlags;
}

std::uint16_t ErrorFlagsAfter(const Working& result) noexcept {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : "t"(result));
  return sw & kErrorFlags;
}

// Pins the operands to memory here, so that no step on them can be moved above the point where
// the formula starts.
void StartSteps(Odds& a, Odds& b, Odds& c) noexcept {
  asm volatile("" : "+m"(a), "+m"(b), "+m"(c));
}

bool NarrowQuietly(Working x, Odds& out) noexcept {
  const Extended bits_of_x(x);
  const std::uint64_t significand = bits_of_x.Significand();
  const std::uint32_t sign = bits_of_x.Negative() ? 0x80000000U : 0;
  const int biased = bits_of_x.BiasedExponent();
  std::uint32_t bits;
  if (biased == 0 && significand == 0) {
    bits = sign;
  } else if (biased == 0 || !bits_of_x.HasIntegerBit() || bits_of_x.Exponent() >= 127) {
    return false;  // denormals, unnormals, 2^127 and above, infinities, NaNs
  } else {
    const int e = bits_of_x.Exponent();  // x = significand * 2^(e - 63)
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

}  // namespace

namespace steps {

Odds NarrowToOdds(Working x) {
  Odds narrowed;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfsts %0\n\tfnstsw %1" : "=m"(narrowed), "=am"(sw) : "t"(x));
  RaiseOnErrorFlags(sw & kAllFlags);
  return narrowed;
}

Odds PayoutRate(Odds win, Odds draw, Odds loss) {
  const Working t = Divide(1.0L, win);
  const Working u = Divide(1.0L, draw);
  Working s = Add(t, u);
  const Working v = Divide(1.0L, loss);
  s = Add(s, v);
  const Working q = Divide(1.0L, s);
  return steps::NarrowToOdds(q);
}

Working ConvertOdds(Odds odds, Odds target, Odds rate) {
  const Working p = Multiply(odds, target);
  return Divide(p, rate);
}

}  // namespace steps

// Clearing and reading the flags costs more than the arithmetic itself (fnclex alone is some 40
// cycles), so each formula reads them once, after its last step, and clears them not at all: no
// error flag is pending when a formula starts, since every error resets the unit and the
// number texts leave none. A stale one from elsewhere only sends the formula down the step-by-step
// path, which clears before each step. A step changes nothing outside the unit, so when a fault
// flag is set, running the formula again step by step raises exactly the error of the first
// faulting step, and the caller sees the same as if every step had been checked.

Odds NarrowToOdds(Working x) {
  Odds narrowed;
  if (NarrowQuietly(x, narrowed)) return narrowed;
  return steps::NarrowToOdds(x);
}

Odds PayoutRate(Odds win, Odds draw, Odds loss) {
  StartSteps(win, draw, loss);
  const Working t = 1.0L / Working{win};
  const Working u = 1.0L / Working{draw};
  Working s = t + u;
  const Working v = 1.0L / Working{loss};
  s = s + v;
  const Working q = 1.0L / s;
  const Odds rate = Narrow(q);
  if (ErrorFlagsAfter(rate) == 0) return rate;
  return steps::PayoutRate(win, draw, loss);
}

Working ConvertOdds(Odds odds, Odds target, Odds rate) {
  StartSteps(odds, target, rate);
  const Working p = Working{odds} * Working{target};
  const Working r = p / Working{rate};
  if (ErrorFlagsAfter(r) == 0) return r;
  return steps::ConvertOdds(odds, target, rate);
}

}  // namespace payout

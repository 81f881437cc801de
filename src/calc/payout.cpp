#include "calc/payout.h"

#include <cstdint>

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

}  // namespace

Odds NarrowToOdds(Working x) {
  Odds narrowed;
  std::uint16_t sw;
  // One x87 store to single precision, so the unit's own rounding and overflow apply.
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
  return NarrowToOdds(q);
}

Working ConvertOdds(Odds odds, Odds target, Odds rate) {
  const Working p = Multiply(odds, target);
  return Divide(p, rate);
}

}  // namespace payout

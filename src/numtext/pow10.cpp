#include "numtext/pow10.h"

namespace payout {
namespace {

static_assert(sizeof(kPow10Small) / sizeof(kPow10Small[0]) == kPow10SmallCount);
static_assert(sizeof(kPow10Medium) / sizeof(kPow10Medium[0]) == kPow10MediumCount);
static_assert(sizeof(kPow10Large) / sizeof(kPow10Large[0]) == kPow10LargeCount);

Working Apply(Working value, Working power, bool up, FpFlags& flags) noexcept {
  return up ? ext::Multiply(value, power, flags) : ext::Divide(value, power, flags);
}

}  // namespace

Working ScaleByPowerOfTen(Working value, std::int64_t n, FpFlags& flags) noexcept {
  if (n == 0) return value;
  if (n <= kScaleZeroBelow) return Extended::Zero();
  const bool up = n > 0;
  std::int64_t m = up ? n : -n;
  if (m < kPow10SmallCount) return Apply(value, kPow10Small[m], up, flags);
  // Never reached from a number text: its exponent stops at 4999 at most, and n <= -5120 gave
  // zero above. Keep the table index in range all the same.
  while (m >= 512 * kPow10LargeCount) {
    value = Apply(value, kPow10Large[kPow10LargeCount - 1], up, flags);
    m -= 512 * (kPow10LargeCount - 1);
  }
  if (const std::int64_t part = m % 32; part != 0)
    value = Apply(value, kPow10Small[part], up, flags);
  if (const std::int64_t part = (m / 32) % 16; part != 0) {
    value = Apply(value, kPow10Medium[part], up, flags);
  }
  if (const std::int64_t part = m / 512; part != 0)
    value = Apply(value, kPow10Large[part], up, flags);
  return value;
}

}  // namespace payout

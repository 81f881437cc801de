#include "calc/pow10.h"

namespace payout {
namespace {

static_assert(sizeof(kPow10Small) / sizeof(kPow10Small[0]) == kPow10SmallCount);
static_assert(sizeof(kPow10Medium) / sizeof(kPow10Medium[0]) == kPow10MediumCount);
static_assert(sizeof(kPow10Large) / sizeof(kPow10Large[0]) == kPow10LargeCount);

Working Apply(Working value, Working power, bool up) noexcept {
  return up ? value * power : value / power;
}

}  // namespace

Working ScaleByPowerOfTen(Working value, std::int64_t n) noexcept {
  if (n == 0) return value;
  if (n <= kScaleZeroBelow) return 0.0L;
  const bool up = n > 0;
  std::int64_t m = up ? n : -n;
  if (m < kPow10SmallCount) return Apply(value, kPow10Small[m], up);
  // Never reached from a number text (the exponent stops at 500 digits' worth); keep the
  // table index in range all the same.
  while (m >= 512 * kPow10LargeCount) {
    value = Apply(value, kPow10Large[kPow10LargeCount - 1], up);
    m -= 512 * (kPow10LargeCount - 1);
  }
  if (const std::int64_t part = m % 32; part != 0) value = Apply(value, kPow10Small[part], up);
  if (const std::int64_t part = (m / 32) % 16; part != 0) {
    value = Apply(value, kPow10Medium[part], up);
  }
  if (const std::int64_t part = m / 512; part != 0) value = Apply(value, kPow10Large[part], up);
  return value;
}

}  // namespace payout

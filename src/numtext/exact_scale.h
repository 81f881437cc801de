// A decimal integer times a small power of ten, rounded once to working precision, in integer
// registers: the value the unit's one multiplication or division by 10^|n| gives.
#pragma once

#include <cstdint>

#include "extended/precision.h"

namespace payout {

// The sign a scaled value takes.
enum class Sign : bool { kPlus, kMinus };

// exact * 10^n for |n| <= 19, to nearest, ties to even; -0 for a zero after a "-".
//   ScaleInIntegers(895, -3, Sign::kPlus, out) -> out = 895 / 1000 rounded once.
void ScaleInIntegers(std::uint64_t exact, int n, Sign sign, Working& out) noexcept;

// exact / 10^k for exact > 0 and 1 <= k <= 19: by the truncated 128-bit reciprocal, with the
// near-ties handed to DivideExactly; and by one exact 128-by-64-bit division.
void DivideByReciprocal(std::uint64_t exact, int k, Sign sign, Working& out) noexcept;
void DivideExactly(std::uint64_t exact, int k, Sign sign, Working& out) noexcept;

}  // namespace payout

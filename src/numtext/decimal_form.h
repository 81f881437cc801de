// The 18-digit decimal form of a working-precision magnitude, which fixed formatting rounds on.
#pragma once

#include <cstdint>
#include <string>

#include "extended/extended.h"
#include "extended/precision.h"
#include "numtext/format_fixed.h"

namespace payout {

// magnitude = 0.d1 d2 ... d18 x 10^exponent, with digits = d1..d18 as an integer in
// [10^17, 10^18).
struct DecimalForm {
  std::uint64_t digits = 0;
  int exponent = 0;
};

inline constexpr int kFormDigits = 18;
inline constexpr std::uint64_t kFormLimit = 1'000'000'000'000'000'000ULL;  // 10^18

// For the magnitude of a finite, normal value (its sign is ignored): E = floor(e * 19728 / 65536)
// + 1 with e its binary exponent; magnitude * 10^(18 - E) by the scaling rule, rounded to an
// integer (ties to even); an integer of 10^18 or more is divided by ten, rounded again and E
// raised by one.
//   0.123450003564357757568359375 -> {123450003564357758, 0}.
// Within 10^-2..10^18 by the model's steps in integer registers, elsewhere by the build's
// arithmetic; the same form either way, which ToDecimalFormOnUnit, the build's steps
// throughout, lets tests check. ToDecimalFormOnUnit takes a positive magnitude.
DecimalForm ToDecimalForm(Working value) noexcept;
DecimalForm ToDecimalFormOnUnit(Working magnitude) noexcept;

// AppendFixed the way the rule is written: the form from the unit's steps, rounded to the
// staying digits, trailing zeros dropped, then laid out. The same text as AppendFixed, which
// tests and fuzzers check it against.
void AppendFixedStepwise(std::string& out, Working value, FixedPattern pattern,
                         NumberFormat format);

}  // namespace payout

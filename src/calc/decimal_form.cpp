#include "calc/decimal_form.h"

#include <cstring>

#include "calc/float_env.h"
#include "calc/pow10.h"

namespace payout {
namespace {

// The unbiased binary exponent of a normal extended value.
int BinaryExponent(Working value) noexcept {
  unsigned char bytes[sizeof(Working)];
  std::memcpy(bytes, &value, sizeof bytes);
  const int biased = ((bytes[9] & 0x7F) << 8) | bytes[8];
  return biased - 16383;
}

// An integral value from 0 to 2^63 - 1 as an integer. The unit converts it exactly in any rounding
// mode; a C++ conversion would switch the control word to truncation and back, which costs more
// than the rest of the digits.
std::uint64_t IntegerOf(Working integral) noexcept {
  std::int64_t out;
  asm("fistpll %0" : "=m"(out) : "t"(integral) : "st");
  return static_cast<std::uint64_t>(out);
}

// floor(a / 65536) for negative a as well.
int FloorDiv65536(int a) noexcept { return a >= 0 ? a / 65536 : -((-a + 65535) / 65536); }

}  // namespace

DecimalForm ToDecimalForm(Working magnitude) noexcept {
  const int e = BinaryExponent(magnitude);
  int exponent = FloorDiv65536(e * 19728) + 1;
  Working scaled = x87::RoundToInteger(ScaleByPowerOfTen(magnitude, kFormDigits - exponent));
  // Once is enough for magnitudes within 10^±200; the loop keeps the form sound beyond them,
  // where the exponent estimate can be one off.
  while (scaled >= static_cast<Working>(kFormLimit)) {
    scaled = x87::RoundToInteger(scaled / 10.0L);
    ++exponent;
  }
  DecimalForm form{IntegerOf(scaled), exponent};
  while (form.digits != 0 && form.digits < kFormLimit / 10) {
    form.digits *= 10;
    --form.exponent;
  }
  return form;
}

}  // namespace payout

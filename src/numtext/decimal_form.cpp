#include "numtext/decimal_form.h"

#include "extended/encoding.h"
#include "extended/extended.h"
#include "extended/soft_float.h"
#include "numtext/pow10.h"

namespace payout {
namespace {

// An integral value from 0 to 2^63 - 1 as an integer, read off its bits.
std::uint64_t IntegerOf(const Extended& integral) noexcept {
  if (integral.IsZero()) return 0;
  return integral.Significand() >> (Extended::kSignificandBits - 1 - integral.Exponent());
}

// floor(a / 65536) for negative a as well.
int FloorDiv65536(int a) noexcept { return a >= 0 ? a / 65536 : -((-a + 65535) / 65536); }

int EstimateExponent(int e) noexcept { return FloorDiv65536(e * 19728) + 1; }

// Below 10^18 the form has its 18 digits; below 10^17 it gets a zero more.
DecimalForm Normalise(std::uint64_t digits, int exponent) noexcept {
  while (digits >= kFormLimit) {
    // x / 10 rounded to 64 bits and then to an integer, as the steps do, is x / 10 rounded
    // once to an integer: below 2^61 the quotient keeps at least three fraction bits, and no
    // tenth but one half lies within 2^-4 of one half.
    const std::uint64_t q = digits / 10;
    const std::uint64_t r = digits % 10;
    digits = q + (RoundsUpToEven<std::uint64_t>(r, 5, q) ? 1 : 0);
    ++exponent;
  }
  while (digits != 0 && digits < kFormLimit / 10) {
    digits *= 10;
    --exponent;
  }
  return {digits, exponent};
}

}  // namespace

DecimalForm ToDecimalFormOnUnit(Working magnitude) noexcept {
  constexpr Working kTen = soft::FromInteger(10);
  constexpr Working kLimit = soft::FromInteger(kFormLimit);
  FpFlags flags = 0;  // nothing here can fault: a finite magnitude, scaled into 10^17..10^19
  int exponent = EstimateExponent(magnitude.Exponent());
  Working scaled =
      ext::RoundToInteger(ScaleByPowerOfTen(magnitude, kFormDigits - exponent, flags), flags);
  // Once is enough for magnitudes within 10^±200; the loop keeps the form sound beyond them,
  // where the exponent estimate can be one off.
  while (ext::Compare(scaled, kLimit, flags) != soft::Ordering::kLess) {
    scaled = ext::RoundToInteger(ext::Divide(scaled, kTen, flags), flags);
    ++exponent;
  }
  return Normalise(IntegerOf(scaled), exponent);
}

// Where 10^(18 - E) is an integer of 64 bits, the steps are the model's, run in integer
// registers whichever arithmetic the build uses: the magnitude times the power, rounded to 64
// bits, then rounded to an integer, both to nearest, ties to even. The scaled magnitude lies
// between 10^17 and 2 * 10^18, so an integer of 64 bits holds it.
DecimalForm ToDecimalForm(Working x) noexcept {
  const int exponent = EstimateExponent(x.Exponent());
  const int n = kFormDigits - exponent;
  const Extended magnitude = x.Magnitude();
  if (n < 0 || n > 19) return ToDecimalFormOnUnit(magnitude);
  FpFlags ignored = 0;
  const Extended scaled = soft::RoundToInteger(
      soft::Multiply(magnitude, soft::FromInteger(kPow10Integer[n]), ignored), ignored);
  return Normalise(IntegerOf(scaled), exponent);
}

}  // namespace payout

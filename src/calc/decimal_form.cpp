#include "calc/decimal_form.h"

#include "calc/extended.h"
#include "calc/float_env.h"
#include "calc/pow10.h"

namespace payout {
namespace {

// GCC and Clang on x86-64 have it; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 Uint128;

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

// The magnitude of a value from its bits.
Working Compose(const Extended& x) noexcept {
  Working magnitude;
  Extended::Compose(x.Significand(), x.Exponent() - (Extended::kSignificandBits - 1), false,
                    magnitude);
  return magnitude;
}

int EstimateExponent(int e) noexcept { return FloorDiv65536(e * 19728) + 1; }

// Below 10^18 the form has its 18 digits; below 10^17 it gets a zero more.
DecimalForm Normalise(std::uint64_t digits, int exponent) noexcept {
  while (digits >= kFormLimit) {
    // x / 10 rounded to 64 bits and then to an integer, as the unit does, is x / 10 rounded
    // once to an integer: below 2^61 the quotient keeps at least three fraction bits, and no
    // tenth but one half lies within 2^-4 of one half.
    const std::uint64_t q = digits / 10;
    const std::uint64_t r = digits % 10;
    digits = q + (r > 5 || (r == 5 && (q & 1) != 0));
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
  int exponent = EstimateExponent(Extended(magnitude).Exponent());
  Working scaled = x87::RoundToInteger(ScaleByPowerOfTen(magnitude, kFormDigits - exponent));
  // Once is enough for magnitudes within 10^±200; the loop keeps the form sound beyond them,
  // where the exponent estimate can be one off.
  while (scaled >= static_cast<Working>(kFormLimit)) {
    scaled = x87::RoundToInteger(scaled / 10.0L);
    ++exponent;
  }
  return Normalise(IntegerOf(scaled), exponent);
}

// Where 10^(18 - E) is an integer of 64 bits, the unit's steps are done in integers: the product
// of the significand and the power rounded to 64 significant bits (the multiplication), that
// rounded to an integer (frndint), both to nearest, ties to even. The scaled magnitude lies
// between 10^17 and 2 * 10^18, so an integer of 64 bits holds it.
DecimalForm ToDecimalForm(Working magnitude) noexcept { return ToDecimalForm(Extended(magnitude)); }

DecimalForm ToDecimalForm(const Extended& x) noexcept {
  const int e = x.Exponent();
  const int exponent = EstimateExponent(e);
  const int n = kFormDigits - exponent;
  if (n < 0 || n > 19) return ToDecimalFormOnUnit(Compose(x));
  const Uint128 product = static_cast<Uint128>(x.Significand()) * kPow10Integer[n];
  // product * 2^(e - 63) is the exact scaled magnitude, from 10^17 to 2 * 10^18.
  const auto high = static_cast<std::uint64_t>(product >> 64);
  auto kept = static_cast<std::uint64_t>(product);
  int lsb = e - (Extended::kSignificandBits - 1);  // kept * 2^lsb
  if (high != 0) {
    const int drop = 64 - __builtin_clzll(high);  // bits past the 64 kept, 1 to 64
    const std::uint64_t rest = drop == 64 ? kept : kept & ((1ULL << drop) - 1);
    const std::uint64_t half = 1ULL << (drop - 1);
    kept = drop == 64 ? high : (high << (64 - drop)) | (kept >> drop);
    lsb += drop;
    if (rest > half || (rest == half && (kept & 1) != 0)) {
      if (++kept == 0) {
        kept = Extended::kIntegerBit;
        ++lsb;
      }
    }
  }
  // Below 2^61 and at least 2^56: lsb lies between -64 and 0.
  const int s = -lsb;
  if (s <= 0 || s >= 64) return ToDecimalFormOnUnit(Compose(x));
  std::uint64_t integer = kept >> s;
  const std::uint64_t rest = kept & ((1ULL << s) - 1);
  const std::uint64_t half = 1ULL << (s - 1);
  integer += rest > half || (rest == half && (integer & 1) != 0) ? 1 : 0;
  return Normalise(integer, exponent);
}

}  // namespace payout

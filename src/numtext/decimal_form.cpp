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

// floor(e * 19728 / 65536) + 1: a right shift of a negative integer rounds it down.
int EstimateExponent(int e) noexcept { return ((e * 19728) >> 16) + 1; }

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

namespace {

// q * 2^-f rounded to an integer, to nearest, ties to even; q * 2^-f is below 2^64.
std::uint64_t RoundShifted(std::uint64_t q, int f) noexcept {
  if (f <= 0) return q << -f;
  if (f > 64) return 0;
  const std::uint64_t kept = f == 64 ? 0 : q >> f;
  const std::uint64_t rest = f == 64 ? q : q & ((1ULL << f) - 1);
  return kept + (RoundsUpToEven<std::uint64_t>(rest, 1ULL << (f - 1), kept) ? 1 : 0);
}

}  // namespace

// Where 10^(18 - E) is an integer of 64 bits, the steps are the model's, run in integer
// registers whichever arithmetic the build uses: the magnitude times the power, rounded to 64
// bits, then rounded to an integer, both to nearest, ties to even. The scaled magnitude lies
// between 10^17 and 2 * 10^18, so an integer of 64 bits holds it.
DecimalForm ToDecimalForm(Working x) noexcept {
  const int exponent = EstimateExponent(x.Exponent());
  const int n = kFormDigits - exponent;
  if (n < 0 || n > 19) return ToDecimalFormOnUnit(x.Magnitude());
  // The significand m (its integer bit set) times 10^n, exact in 128 bits: x * 10^n is
  // product * 2^(e - 63).
  const Uint128 product = static_cast<Uint128>(x.Significand()) * kPow10Integer[n];
  const auto high = static_cast<std::uint64_t>(product >> 64);
  // Rounded to 64 significant bits: q * 2^s.
  int s = high == 0 ? 0 : 64 - __builtin_clzll(high);
  std::uint64_t q = static_cast<std::uint64_t>(product >> s);
  if (s > 0) {
    const auto rest = static_cast<std::uint64_t>(product) & (~0ULL >> (64 - s));
    const std::uint64_t rounded =
        q + (RoundsUpToEven<std::uint64_t>(rest, 1ULL << (s - 1), q) ? 1 : 0);
    if (rounded < q) [[unlikely]] {  // a carry out of the top bit
      q = 1ULL << 63;
      ++s;
    } else {
      q = rounded;
    }
  }
  const std::uint64_t digits = RoundShifted(q, Extended::kSignificandBits - 1 - x.Exponent() - s);
  // Here the integer lies between 10^17 and 2 * 10^18: Normalise takes one step down at most,
  // made ready here without a branch on the digits.
  const std::uint64_t tenth = digits / 10;
  const bool over = digits >= kFormLimit;
  return Normalise(
      over ? tenth + (RoundsUpToEven<std::uint64_t>(digits % 10, 5, tenth) ? 1 : 0) : digits,
      exponent + (over ? 1 : 0));
}

}  // namespace payout

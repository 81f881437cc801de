#include "numtext/format_fixed.h"

#include <algorithm>
#include <array>
#include <utility>

#include "extended/extended.h"
#include "numtext/decimal_form.h"
#include "numtext/digit_pairs.h"
#include "numtext/pow10.h"

namespace payout {
namespace {

// Digits kept by the general form, from 10^18 on.
constexpr int kGeneralDigits = 15;

// x / 10^k for k from 0 to 18. A division by a constant is a multiplication, several times
// faster than a division by a table entry; one indirect call picks the constant.
template <int K>
std::uint64_t DivideBy(std::uint64_t x) noexcept {
  return x / kPow10Integer[K];
}

template <int... K>
constexpr auto MakeDividers(std::integer_sequence<int, K...>) noexcept {
  return std::array<std::uint64_t (*)(std::uint64_t) noexcept, sizeof...(K)>{&DivideBy<K>...};
}

constexpr auto kDividers = MakeDividers(std::make_integer_sequence<int, kFormDigits + 1>());

std::uint64_t DivideByPowerOfTen(std::uint64_t x, int k) noexcept { return kDividers[k](x); }

// Writes the `count` digits of x to text[0..count).
void WriteDigits(std::uint64_t x, int count, char* text) noexcept {
  int i = count;
  while (i >= 2) {
    const char* pair = DigitPair(x);
    x /= 100;
    i -= 2;
    text[i] = pair[0];
    text[i + 1] = pair[1];
  }
  if (i == 1) text[0] = static_cast<char>('0' + x);
}

enum class Kind { kZero, kFinite, kInfinite, kNotANumber };

// Classifies by the encoding itself: x87 unnormals and pseudo-values are no numbers.
Kind Classify(const Extended& x) noexcept {
  if (x.IsBelowNormal()) return Kind::kZero;  // zero and the denormals alike
  if (x.IsInfinity()) return Kind::kInfinite;
  return x.IsFinite() ? Kind::kFinite : Kind::kNotANumber;
}

// Significant digits left after rounding the 18-digit form to `keep` digits, half away from
// zero on the form's digits, trailing zeros dropped. count == 0 means nothing is left.
struct Digits {
  char text[kFormDigits];
  int count = 0;
  int exponent = 0;
};

Digits RoundForm(DecimalForm form, int keep) noexcept {
  Digits out;
  out.exponent = form.exponent;
  if (keep < 0) return out;
  std::uint64_t kept = form.digits;
  int kept_count = kFormDigits;
  if (keep < kFormDigits) {
    const int drop = kFormDigits - keep;
    const std::uint64_t with_next = DivideByPowerOfTen(form.digits, drop - 1);
    kept = with_next / 10;
    const std::uint64_t next_digit = with_next % 10;
    kept_count = keep;
    if (next_digit >= 5) {
      ++kept;
      if (kept == kPow10Integer[keep]) {  // carry out of d1: the single digit 1
        kept = 1;
        kept_count = 1;
        ++out.exponent;
      }
    }
  }
  if (kept == 0) return out;
  while (kept % 10 == 0) {
    kept /= 10;
    --kept_count;
  }
  WriteDigits(kept, kept_count, out.text);
  out.count = kept_count;
  return out;
}

void AppendZeroText(std::string& out, int decimals, char separator) {
  out += '0';
  out += separator;
  out.append(static_cast<std::size_t>(decimals), '0');
}

void AppendGeneral(std::string& out, bool negative, DecimalForm form, char separator) {
  const Digits d = RoundForm(form, kGeneralDigits);
  if (negative) out += '-';
  out += d.text[0];
  if (d.count > 1) {
    out += separator;
    out.append(d.text + 1, static_cast<std::size_t>(d.count - 1));
  }
  out += 'E';
  char exponent[12];
  int n = 0;
  for (unsigned e = static_cast<unsigned>(d.exponent - 1); e != 0 || n == 0; e /= 10) {
    exponent[n++] = static_cast<char>('0' + e % 10);
  }
  while (n > 0) out += exponent[--n];
}

// The rule step by step from the 18-digit form: round to the staying digits, drop trailing
// zeros, then lay out the integer part, the separator and the decimals.
void AppendFromForm(std::string& out, bool negative, DecimalForm form, int decimals,
                    char separator) {
  const Digits d = RoundForm(form, form.exponent + decimals);
  if (d.count == 0) {
    AppendZeroText(out, decimals, separator);
    return;
  }
  if (d.exponent > kFormDigits) {
    AppendGeneral(out, negative, form, separator);
    return;
  }

  // Written in one buffer and appended once: at most a sign, 18 integer digits, the separator
  // and the decimals.
  char text[2 + kFormDigits + FixedPattern::kMaxDecimals];
  char* p = text;
  if (negative) *p++ = '-';
  int used = 0;  // digits of d.text written so far
  if (d.exponent >= 1) {
    used = d.exponent < d.count ? d.exponent : d.count;
    p = std::copy_n(d.text, used, p);
    p = std::fill_n(p, d.exponent - used, '0');
  } else {
    *p++ = '0';
  }
  *p++ = separator;
  char* const first_decimal = p;
  if (d.exponent < 0) p = std::fill_n(p, -d.exponent, '0');
  p = std::copy_n(d.text + used, d.count - used, p);
  p = std::fill_n(p, decimals - static_cast<int>(p - first_decimal), '0');
  out.append(text, static_cast<std::size_t>(p - text));
}

// The same text in one step where the staying digits are fewer than 18 and the magnitude below
// 10^18: they are the integer N = |v| * 10^D rounded half up on the form, and the text is N with
// its last D digits after the separator (a carry out of d1 just makes N one digit longer), so
// there is nothing to drop and pad again. False where the staying digits or the magnitude are
// larger.
bool AppendRounded(std::string& out, bool negative, DecimalForm form, int decimals,
                   char separator) {
  const int keep = form.exponent + decimals;
  if (form.exponent > kFormDigits || keep >= kFormDigits) return false;
  std::uint64_t n = 0;
  if (keep >= 0) {
    const std::uint64_t with_next = DivideByPowerOfTen(form.digits, kFormDigits - 1 - keep);
    n = with_next / 10 + (with_next % 10 >= 5 ? 1 : 0);
  }
  if (n == 0) {
    AppendZeroText(out, decimals, separator);
    return true;
  }
  char text[2 + kFormDigits + FixedPattern::kMaxDecimals];
  char* const end = text + sizeof text;
  char* p = end;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  *--p = separator;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (negative) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
  return true;
}

// Zero, infinities and no-numbers, which take no form; false for a finite value.
bool AppendSpecial(std::string& out, const Extended& bits, int decimals, char separator) {
  switch (Classify(bits)) {
    case Kind::kZero:
      AppendZeroText(out, decimals, separator);
      return true;
    case Kind::kInfinite:
      out += bits.Negative() ? "-INF" : "INF";
      return true;
    case Kind::kNotANumber:
      out += "NAN";
      return true;
    case Kind::kFinite:
      break;
  }
  return false;
}

}  // namespace

void AppendFixed(std::string& out, Working value, FixedPattern pattern, NumberFormat format) {
  const int decimals = pattern.Decimals();
  const char separator = format.decimal_separator;
  const Extended& bits = value;
  if (AppendSpecial(out, bits, decimals, separator)) return;
  const DecimalForm form = ToDecimalForm(bits);
  if (!AppendRounded(out, bits.Negative(), form, decimals, separator)) {
    AppendFromForm(out, bits.Negative(), form, decimals, separator);
  }
}

void AppendFixedStepwise(std::string& out, Working value, FixedPattern pattern,
                         NumberFormat format) {
  const int decimals = pattern.Decimals();
  const char separator = format.decimal_separator;
  const Extended& bits = value;
  if (AppendSpecial(out, bits, decimals, separator)) return;
  const bool negative = bits.Negative();
  const DecimalForm form = ToDecimalFormOnUnit(value.Magnitude());
  AppendFromForm(out, negative, form, decimals, separator);
}

std::string FormatFixed(Working value, FixedPattern pattern, NumberFormat format) {
  std::string out;
  AppendFixed(out, value, pattern, format);
  return out;
}

std::string FormatFixed(Working value, FixedPattern pattern) {
  return FormatFixed(value, pattern, CurrentNumberFormat());
}

}  // namespace payout

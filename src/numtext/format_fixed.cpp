#include "numtext/format_fixed.h"

#include <algorithm>

#include "extended/extended.h"
#include "numtext/decimal_form.h"
#include "numtext/digit_pairs.h"
#include "numtext/pow10.h"

namespace payout {
namespace {

// Digits kept by the general form, from 10^18 on.
constexpr int kGeneralDigits = 15;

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

char* WriteZeroText(char* p, int decimals, char separator) noexcept {
  *p++ = '0';
  *p++ = separator;
  return std::fill_n(p, decimals, '0');
}

char* WriteGeneral(char* p, bool negative, DecimalForm form, char separator) noexcept {
  const Digits d = RoundForm(form, kGeneralDigits);
  if (negative) *p++ = '-';
  *p++ = d.text[0];
  if (d.count > 1) {
    *p++ = separator;
    p = std::copy_n(d.text + 1, d.count - 1, p);
  }
  *p++ = 'E';
  char exponent[12];
  int n = 0;
  for (unsigned e = static_cast<unsigned>(d.exponent - 1); e != 0 || n == 0; e /= 10) {
    exponent[n++] = static_cast<char>('0' + e % 10);
  }
  while (n > 0) *p++ = exponent[--n];
  return p;
}

// The rule step by step from the 18-digit form: round to the staying digits, drop trailing
// zeros, then lay out the integer part, the separator and the decimals.
char* WriteFromForm(char* p, bool negative, DecimalForm form, int decimals,
                    char separator) noexcept {
  const Digits d = RoundForm(form, form.exponent + decimals);
  if (d.count == 0) return WriteZeroText(p, decimals, separator);
  if (d.exponent > kFormDigits) return WriteGeneral(p, negative, form, separator);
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
  return std::fill_n(p, decimals - static_cast<int>(p - first_decimal), '0');
}

// The same text in one step where the staying digits are fewer than 18 and the magnitude below
// 10^18: they are the integer N = |v| * 10^D rounded half up on the form, and the text is N with
// its last D digits after the separator (a carry out of d1 just makes N one digit longer), so
// there is nothing to drop and pad again. Null where the staying digits or the magnitude are
// larger.
char* WriteRounded(char* p, bool negative, DecimalForm form, int decimals, char separator,
                   ShownDigits& shown) noexcept {
  const int keep = form.exponent + decimals;
  if (form.exponent > kFormDigits || keep >= kFormDigits) return nullptr;
  std::uint64_t n = 0;
  if (keep >= 0) {
    // The digits past the kept ones, d(k+1) 5 or more rounding up, in one division: adding half
    // a unit of the kept digits carries into them exactly when d(k+1) is 5 or more.
    const int dropped = kFormDigits - keep;
    n = DivideByPowerOfTen(form.digits + 5 * kPow10Integer[dropped - 1], dropped);
  }
  if (n == 0) {
    shown = {0, true};
    return WriteZeroText(p, decimals, separator);
  }
  shown = negative ? ShownDigits{} : ShownDigits{n, true};
  // The integer part and the decimals as two numbers, written side by side. N is below 10^18, so
  // with 18 decimals or more its integer part is zero.
  const std::uint64_t integer = decimals < kFormDigits ? DivideByPowerOfTen(n, decimals) : 0;
  const std::uint64_t fraction = n - integer * kPow10Integer[std::min(decimals, kFormDigits)];
  int integer_digits = 1;
  while (integer_digits < kFormDigits && integer >= kPow10Integer[integer_digits]) {
    ++integer_digits;
  }
  if (negative) *p++ = '-';
  char* const point = p + integer_digits;
  char* const end = point + 1 + decimals;
  WriteDigits(integer, integer_digits, p);
  *point = separator;
  WriteDigits(fraction, decimals, point + 1);
  return end;
}

// Zero, infinities and no-numbers, which take no form; null for a finite value.
char* WriteSpecial(char* p, const Extended& bits, int decimals, char separator,
                   ShownDigits& shown) noexcept {
  switch (Classify(bits)) {
    case Kind::kZero:
      shown = {0, true};
      return WriteZeroText(p, decimals, separator);
    case Kind::kInfinite:
      if (bits.Negative()) *p++ = '-';
      return std::copy_n("INF", 3, p);
    case Kind::kNotANumber:
      return std::copy_n("NAN", 3, p);
    case Kind::kFinite:
      break;
  }
  return nullptr;
}

void AppendWritten(std::string& out, const char* text, const char* end) {
  out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace

char* WriteFixed(char* out, Working value, FixedPattern pattern, NumberFormat format,
                 ShownDigits& shown) noexcept {
  const int decimals = pattern.Decimals();
  const char separator = format.decimal_separator;
  const Extended& bits = value;
  shown = {};
  if (char* end = WriteSpecial(out, bits, decimals, separator, shown)) return end;
  const DecimalForm form = ToDecimalForm(bits);
  if (char* end = WriteRounded(out, bits.Negative(), form, decimals, separator, shown)) return end;
  return WriteFromForm(out, bits.Negative(), form, decimals, separator);
}

void AppendFixed(std::string& out, Working value, FixedPattern pattern, NumberFormat format) {
  char text[kMaxFixedText];
  ShownDigits shown;
  AppendWritten(out, text, WriteFixed(text, value, pattern, format, shown));
}

void AppendFixedStepwise(std::string& out, Working value, FixedPattern pattern,
                         NumberFormat format) {
  const int decimals = pattern.Decimals();
  const char separator = format.decimal_separator;
  const Extended& bits = value;
  char text[kMaxFixedText];
  ShownDigits shown;
  char* end = WriteSpecial(text, bits, decimals, separator, shown);
  if (end == nullptr) {
    const DecimalForm form = ToDecimalFormOnUnit(value.Magnitude());
    end = WriteFromForm(text, bits.Negative(), form, decimals, separator);
  }
  AppendWritten(out, text, end);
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

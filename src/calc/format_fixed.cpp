#include <algorithm>
#include <utility>

#include "calc/decimal_form.h"
#include "calc/extended.h"
#include "calc/number_text.h"
#include "calc/pow10.h"

namespace payout {
namespace {

// Digits kept by the general form, from 10^18 on.
constexpr int kGeneralDigits = 15;

// x / 10^k for k from 0 to 18. A division by a constant is a multiplication, several times
// faster than a division by a table entry.
template <int... K>
std::uint64_t DivideByPowerOfTen(std::uint64_t x, int k,
                                 std::integer_sequence<int, K...>) noexcept {
  std::uint64_t q = x;
  ((k == K ? (q = x / kPow10Integer[K], true) : false) || ...);
  return q;
}

std::uint64_t DivideByPowerOfTen(std::uint64_t x, int k) noexcept {
  return DivideByPowerOfTen(x, k, std::make_integer_sequence<int, kFormDigits + 1>());
}

enum class Kind { kZero, kFinite, kInfinite, kNotANumber };

// Classifies by the encoding itself: x87 unnormals and pseudo-values are no numbers.
Kind Classify(const Extended& x) noexcept {
  if (x.BiasedExponent() == 0) return Kind::kZero;  // zero and the denormals alike
  if (!x.HasIntegerBit()) return Kind::kNotANumber;
  if (x.BiasedExponent() == Extended::kMaxBiasedExponent) {
    return (x.Significand() << 1) == 0 ? Kind::kInfinite : Kind::kNotANumber;
  }
  return Kind::kFinite;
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
  for (int i = kept_count - 1; i >= 0; --i) {
    out.text[i] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }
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

}  // namespace

void AppendFixed(std::string& out, Working value, FixedPattern pattern, NumberFormat format) {
  const int decimals = pattern.Decimals();
  const char separator = format.decimal_separator;
  const Extended bits(value);
  const bool negative = bits.Negative();
  switch (Classify(bits)) {
    case Kind::kZero:
      AppendZeroText(out, decimals, separator);
      return;
    case Kind::kInfinite:
      out += negative ? "-INF" : "INF";
      return;
    case Kind::kNotANumber:
      out += "NAN";
      return;
    case Kind::kFinite:
      break;
  }

  const DecimalForm form = ToDecimalForm(negative ? -value : value);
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

std::string FormatFixed(Working value, FixedPattern pattern, NumberFormat format) {
  std::string out;
  AppendFixed(out, value, pattern, format);
  return out;
}

std::string FormatFixed(Working value, FixedPattern pattern) {
  return FormatFixed(value, pattern, CurrentNumberFormat());
}

}  // namespace payout

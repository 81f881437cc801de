#include "market/odds_format.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "extended/encoding.h"
#include "extended/extended.h"
#include "extended/round_pack.h"
#include "market/market.h"
#include "numtext/digit_pairs.h"
#include "numtext/pow10.h"

namespace payout::market {

namespace {

constexpr long long kMaxDenominator = 1000;
// The largest net return written as a fraction: numerators stay below 2^63 with room to spare.
constexpr Real kMaxFractionWin = 1e15L;

WrittenOdds Unwritable(Real odds, OddsFormat format, const char* why) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", kRealDigits, odds);
  return {"", "odds " + std::string(text) + " cannot be written as " +
                  std::string(OddsFormatName(format)) + ": " + why};
}

[[noreturn]] void Refuse(std::string_view text, OddsFormat format, const char* why) {
  throw InputError(std::string(OddsFormatName(format)) + " odds '" + std::string(text) + "' " +
                   why);
}

// The fraction nearest x with a denominator up to kMaxDenominator: the last continued-fraction
// convergent within the bound, or the semiconvergent past it when that is nearer.
// x must be in [0, kMaxFractionWin], so that every term fits a long long.
void NearestFraction(Real x, long long& numerator, long long& denominator) {
  long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  Real rest = x;
  for (int step = 0; step < 64; ++step) {
    const Real whole = std::floor(rest);
    // Past the bound the term is not needed, and may be too large to convert.
    if (q1 > 0 && whole * static_cast<Real>(q1) + static_cast<Real>(q0) >
                      static_cast<Real>(kMaxDenominator)) {
      const long long t = (kMaxDenominator - q0) / q1;
      const long long ps = p0 + t * p1, qs = q0 + t * q1;
      if (std::fabs(x - static_cast<Real>(ps) / qs) < std::fabs(x - static_cast<Real>(p1) / q1)) {
        p1 = ps;
        q1 = qs;
      }
      break;
    }
    const auto a = static_cast<long long>(whole);
    const long long p2 = a * p1 + p0;
    const long long q2 = a * q1 + q0;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    const Real frac = rest - whole;
    if (std::fabs(x - static_cast<Real>(p1) / q1) <= 1e-12L * x || frac == 0.0L) break;
    rest = 1.0L / frac;
  }
  numerator = p1;
  denominator = q1;
}

std::string WithoutTrailingZeros(std::string text) {
  const auto point = text.find_first_of(".,");
  if (point == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.size() == point + 1) text.pop_back();
  return text;
}

// The powers of ten every Real holds exactly.
constexpr int kExactPowers = kExactPow10Count;
constexpr const auto& kPowersOfTen = kPow10Exact<Real>;

// A text of at most 19 significant digits (below 2^64, so exact in every Real) and 27
// decimals: m / 10^k with both exact, so the
// one division, correctly rounded, is what strtold gives. Others are left to strtold.
bool ReadShortDecimal(std::string_view text, char separator, Real& value) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  std::uint64_t m = 0;
  int significant = 0;
  bool digits = false;
  // The digits from `at` on, which it leaves past them; false past 19 significant ones.
  auto take = [&](const char*& at) {
    for (; at != end; ++at) {
      const auto d = static_cast<unsigned>(*at - '0');
      if (d > 9) break;
      digits = true;
      if (m != 0 || d != 0) ++significant;
      if (significant > 19) return false;
      m = m * 10 + d;
    }
    return true;
  };
  if (!take(p)) return false;
  int decimals = 0;
  if (p != end && *p == separator) {
    const char* first = ++p;
    if (!take(p)) return false;
    decimals = static_cast<int>(p - first);
  }
  if (p != end || !digits || decimals >= kExactPowers) return false;
  const Real magnitude = static_cast<Real>(m) / kPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool ReadPlainNumber(std::string_view text, char separator, Real& value,
                     Exponent exponent) noexcept {
  if (ReadShortDecimal(text, separator, value)) return true;
  std::string plain;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      plain += c;
    } else if (c == separator && !point) {
      point = true;
      plain += '.';
    } else {
      break;
    }
  }
  if (!digits) return false;
  bool scientific = false;
  if (i < text.size() && exponent == Exponent::kAllowed && (text[i] == 'E' || text[i] == 'e')) {
    plain += 'e';
    if (++i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    const std::size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) plain += text[i];
    scientific = i != first;
    if (!scientific) return false;
  }
  if (i != text.size()) return false;
  // from_chars takes no '+'.
  const char* first = plain.data() + (plain[0] == '+' ? 1 : 0);
  const char* last = plain.data() + plain.size();
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // mingw-w64's libstdc++ reads a long double through a double there (no strtold_l to do
  // better), which loses the last 11 bits, and emscripten's libc++ has no floating-point
  // from_chars at all; the strtold of both is exact. Neither payoutcalc nor the web build sets
  // a C locale, so the point is '.'.
  errno = 0;
  char* end = nullptr;
  value = std::strtold(first, &end);
  return errno == 0 && end == last && std::isfinite(value);
#else
  const auto [end, error] = std::from_chars(
      first, last, value, scientific ? std::chars_format::scientific : std::chars_format::fixed);
  return error == std::errc() && end == last && std::isfinite(value);
#endif
}

bool OddsOfFigure(Real x, OddsFormat format, Real& odds) noexcept {
  if (!std::isfinite(x)) return false;
  switch (format) {
    case OddsFormat::kDecimal:
      if (!(x > 1.0L)) return false;
      odds = x;
      return true;
    case OddsFormat::kAmerican:
      if (x >= 100.0L) {
        odds = 1.0L + x / 100.0L;
      } else if (x <= -100.0L) {
        odds = 1.0L - 100.0L / x;
      } else {
        return false;
      }
      return true;
    case OddsFormat::kHongKong:
      if (!(x > 0.0L)) return false;
      odds = 1.0L + x;
      return true;
    case OddsFormat::kMalay:
      if (x > 0.0L && x <= 1.0L) {
        odds = 1.0L + x;
      } else if (x < 0.0L && x >= -1.0L) {
        odds = 1.0L - 1.0L / x;
      } else {
        return false;
      }
      return true;
    case OddsFormat::kIndonesian:
      if (x >= 1.0L) {
        odds = 1.0L + x;
      } else if (x <= -1.0L) {
        odds = 1.0L - 1.0L / x;
      } else {
        return false;
      }
      return true;
    case OddsFormat::kFractional:
      break;
  }
  return false;
}

Real FigureOfOdds(Real odds, OddsFormat format) noexcept {
  if (!std::isfinite(odds) || !(odds > 1.0L)) return std::numeric_limits<Real>::quiet_NaN();
  const Real win = odds - 1.0L;
  switch (format) {
    case OddsFormat::kDecimal:
      return odds;
    case OddsFormat::kAmerican:
      return odds >= 2.0L ? 100.0L * win : -(100.0L / win);
    case OddsFormat::kHongKong:
      return win;
    case OddsFormat::kMalay:
      return odds > 2.0L ? -1.0L / win : win;
    case OddsFormat::kIndonesian:
      return odds < 2.0L ? -1.0L / win : win;
    case OddsFormat::kFractional:
      break;
  }
  return std::numeric_limits<Real>::quiet_NaN();
}

Real ReadOdds(std::string_view text, OddsFormat format, char separator) {
  Real x = 0.0L;
  if (format == OddsFormat::kFractional) {
    const auto slash = text.find('/');
    Real a = 0.0L, b = 0.0L;
    if (slash == std::string_view::npos || !ReadPlainNumber(text.substr(0, slash), separator, a) ||
        !ReadPlainNumber(text.substr(slash + 1), separator, b) || text[0] == '+' ||
        text[0] == '-' || text[slash + 1] == '+' || text[slash + 1] == '-') {
      Refuse(text, format, "are not of the form a/b");
    }
    if (!(a > 0.0L) || !(b > 0.0L)) Refuse(text, format, "need a/b with a and b above 0");
    const Real odds = 1.0L + a / b;
    if (!std::isfinite(odds) || !(odds > 1.0L)) Refuse(text, format, "are out of range");
    return odds;
  }
  const Exponent exponent =
      format == OddsFormat::kDecimal ? Exponent::kAllowed : Exponent::kRefused;
  if (!ReadPlainNumber(text, separator, x, exponent)) Refuse(text, format, "are not a number");
  Real odds = 0.0L;
  if (OddsOfFigure(x, format, odds)) return odds;
  switch (format) {
    case OddsFormat::kDecimal:
      Refuse(text, format, "are not above 1");
    case OddsFormat::kAmerican:
      Refuse(text, format, "are between -100 and +100");
    case OddsFormat::kHongKong:
      Refuse(text, format, "are not above 0");
    case OddsFormat::kMalay:
      Refuse(text, format, "are not in [-1, 0) or (0, 1]");
    case OddsFormat::kIndonesian:
      Refuse(text, format, "are between -1 and +1");
    case OddsFormat::kFractional:
      break;
  }
  Refuse(text, format, "are not understood");
}

namespace {

// printf's "%.*Lf" by integer steps for the values batch output meets: value = M * 2^(e - 64),
// so value * 10^d = M * 10^d / 2^(64 - e), rounded to nearest, ties to even, as printf rounds
// in that mode. False (nothing written) outside the range where the product fits 128 bits and
// the result 64, and always where Real is not the x87 format (binary128: M would lose bits).
// The text ends at `end`, a buffer of kShortFixedRoom bytes; returns where it starts, or
// nullptr.
constexpr std::size_t kShortFixedRoom = 48;
char* FormatShortFixed(const Real& value, int decimals, char separator, char* end) {
  if constexpr (!kLongDoubleIsExtended) return nullptr;
  if (decimals < 0 || decimals > 18) return nullptr;
  // The fields read from the bytes: frexp and ldexp, which give the same, are calls into the C
  // library that cost more than the rest of a short number's formatting.
  const Extended fields = Extended::OfLongDouble(value);
  // frexp's exponent: value = (M / 2^64) * 2^exponent with M / 2^64 in [1/2, 1). Zero,
  // subnormals, infinities and NaNs all fall outside the range.
  const int exponent = fields.Exponent() + 1;
  if (exponent < -56 || exponent > 63 || !fields.HasIntegerBit()) return nullptr;
  const Uint128 product = static_cast<Uint128>(fields.Significand()) * kPow10Integer[decimals];
  // product / 2^(64 - exponent), a shift from 1 to 120, rounded as printf rounds; the result
  // must fit 64 bits.
  const Uint128 rounded = ShiftRightToEven(product, 64 - exponent);
  if ((rounded >> 64) != 0) return nullptr;
  auto scaled = static_cast<std::uint64_t>(rounded);
  // The digits from the last, two at a time: the decimals, the separator, and at least one
  // whole digit.
  char* p = end;
  const bool zero = scaled == 0;
  int left = decimals;
  for (; left >= 2; left -= 2) {
    p -= 2;
    std::memcpy(p, DigitPair(scaled), 2);
    scaled /= 100;
  }
  if (left > 0) {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  if (decimals > 0) *--p = separator;
  while (scaled >= 100) {
    p -= 2;
    std::memcpy(p, DigitPair(scaled), 2);
    scaled /= 100;
  }
  if (scaled >= 10) {
    p -= 2;
    std::memcpy(p, DigitPair(scaled), 2);
  } else {
    *--p = static_cast<char>('0' + scaled);
  }
  // printf's "-0.00" for a negative value that rounds to zero loses its sign below.
  if (fields.Negative() && !zero) *--p = '-';
  return p;
}

}  // namespace

void AppendDecimals(std::string& out, const Real& value, int decimals, char separator) {
  char buffer[kShortFixedRoom];
  char* const end = buffer + sizeof buffer;
  if (const char* text = FormatShortFixed(value, decimals, separator, end)) {
    out.append(text, static_cast<std::size_t>(end - text));
    return;
  }
  // Sized first: a finite Real may take over 4,900 digits before the point.
  const std::size_t start = out.size();
  const int size = std::snprintf(nullptr, 0, "%.*Lf", decimals, value);
  out.resize(start + static_cast<std::size_t>(size));
  std::snprintf(out.data() + start, static_cast<std::size_t>(size) + 1, "%.*Lf", decimals, value);
  const std::string_view text(out.data() + start, static_cast<std::size_t>(size));
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string_view::npos) {
    out.erase(start, 1);
  }
  if (separator != '.') {
    const auto point = out.find('.', start);
    if (point != std::string::npos) out[point] = separator;
  }
}

std::string FormatDecimals(Real value, int decimals, char separator) {
  std::string out;
  AppendDecimals(out, value, decimals, separator);
  return out;
}

namespace {

// From here on a figure is written in the general form: a price of 16 digits or more says
// nothing more in its last digits and would push a table's columns apart.
constexpr Real kGeneralFrom = 1e15L;
// The most decimals a figure that rounds to zero is given before the general form takes over.
constexpr int kMostDecimals = 15;

bool ShowsZero(const std::string& text) {
  return text.find_first_of("123456789") == std::string::npos;
}

// A figure of a price with `decimals` decimals, never written as a bare zero that would hide
// its sign and size.
std::string FormatFigure(Real value, int decimals, char separator) {
  if (std::fabs(value) >= kGeneralFrom) return FormatGeneral(value, separator);
  std::string text = FormatDecimals(value, decimals, separator);
  // A value of 1 or more rounds to 1 or more: a significant digit shows.
  if (value == 0.0L || std::fabs(value) >= 1.0L || !ShowsZero(text)) return text;
  // Down to the decimal of the first significant digit (10^k is exact for these k).
  for (int more = decimals + 1; more <= kMostDecimals; ++more) {
    if (std::fabs(value) * kPowersOfTen[more] >= 1.0L) {
      return FormatDecimals(value, more, separator);
    }
  }
  return FormatGeneral(value, separator);
}

}  // namespace

std::string FormatGeneral(Real value, char separator) {
  if (!std::isfinite(value)) return FormatDecimals(value, 0, separator);
  char text[64];
  std::snprintf(text, sizeof text, "%.14Le", value);
  std::string out = text;
  const auto e = out.find('e');
  const int exponent = std::atoi(out.c_str() + e + 1);
  out.erase(e);
  out = WithoutTrailingZeros(std::move(out));
  if (const auto point = out.find('.'); point != std::string::npos) out[point] = separator;
  out += 'E';
  out += std::to_string(exponent);
  return out;
}

WrittenOdds FormatOdds(Real odds, OddsFormat format, int decimals, char separator) {
  if (!std::isfinite(odds) || !(odds > 1.0L)) return Unwritable(odds, format, "not above 1");
  const Real win = odds - 1.0L;  // the net return per unit staked
  switch (format) {
    case OddsFormat::kDecimal:
      return {FormatFigure(odds, decimals, separator), ""};
    case OddsFormat::kFractional: {
      if (win > kMaxFractionWin) return Unwritable(odds, format, "above 10^15/1");
      long long a = 0, b = 1;
      NearestFraction(win, a, b);
      if (a == 0) return Unwritable(odds, format, "nearer 0/1 than any fraction up to /1000");
      std::string text = std::to_string(a);
      text += '/';
      text += std::to_string(b);
      return {text, ""};
    }
    case OddsFormat::kAmerican: {
      // Appended, not "+" + string: GCC 12 warns wrongly (-Wrestrict) on the latter at -O3.
      const bool plus = odds >= 2.0L;
      const Real figure = plus ? 100.0L * win : 100.0L / win;
      std::string text(1, plus ? '+' : '-');
      text += figure >= kGeneralFrom ? FormatGeneral(figure, separator)
                                     : WithoutTrailingZeros(FormatDecimals(figure, 2, separator));
      return {text, ""};
    }
    case OddsFormat::kHongKong:
      return {FormatFigure(win, decimals, separator), ""};
    case OddsFormat::kMalay:
      return {FormatFigure(odds > 2.0L ? -1.0L / win : win, decimals, separator), ""};
    case OddsFormat::kIndonesian:
      return {FormatFigure(odds < 2.0L ? -1.0L / win : win, decimals, separator), ""};
  }
  return {"", "no such format"};
}

bool FormatOddsInto(const Real& odds, OddsFormat format, int decimals, char separator,
                    std::string& text, std::string& problem) {
  text.clear();
  problem.clear();
  // FormatFigure's text for decimal odds in (1, kGeneralFrom), with no string of its own.
  if (format == OddsFormat::kDecimal && odds > 1.0L && odds < kGeneralFrom) {
    AppendDecimals(text, odds, decimals, separator);
    return true;
  }
  WrittenOdds written = FormatOdds(odds, format, decimals, separator);
  const bool ok = written.Ok();
  text = std::move(written.text);
  problem = std::move(written.problem);
  return ok;
}

std::string WriteOdds(Real odds, OddsFormat format, int decimals, char separator) {
  WrittenOdds written = FormatOdds(odds, format, decimals, separator);
  if (!written.Ok()) throw InputError(written.problem);
  return std::move(written.text);
}

}  // namespace payout::market

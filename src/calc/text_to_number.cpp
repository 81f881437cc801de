#include <cstdint>
#include <cstring>
#include <iterator>

#include "calc/errors.h"
#include "calc/float_env.h"
#include "calc/number_text.h"
#include "calc/pow10.h"
#include "calc/text_scan.h"

namespace payout {
namespace {

// 19 decimal digits always fit a 64-bit integer, whose conversion to working precision is
// exact; so does the digit loop's value up to there.
constexpr int kExactDigits = 19;

// Runs the digit loop and the scaling; returns the unit's flags from them.
std::uint16_t ComputeValue(const ScannedNumber& number, Working& result) noexcept {
  // Leading zeros add nothing; the first 19 significant digits go to an integer, the digits
  // after them (if any) are left in rest_integer and rest_fraction.
  std::uint64_t exact = 0;
  int taken = 0;
  std::string_view rest_integer;
  std::string_view rest_fraction;
  auto take = [&](std::string_view part) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      const char c = part[i];
      if (taken == 0 && c == '0') continue;
      if (taken == kExactDigits) return part.substr(i);
      exact = exact * 10 + static_cast<std::uint64_t>(c - '0');
      ++taken;
    }
    return std::string_view();
  };
  rest_integer = take(number.integer_digits);
  if (rest_integer.empty()) {
    rest_fraction = take(number.fraction_digits);
  } else {
    rest_fraction = number.fraction_digits;
  }

  Working value = static_cast<Working>(exact);
  x87::ClearFlagsBefore(value);
  // Past 19 digits every step rounds, as the digit loop prescribes.
  for (std::string_view digits : {rest_integer, rest_fraction}) {
    for (const char c : digits) {
      value = value * 10.0L;
      value = value + static_cast<Working>(c - '0');
    }
  }
  const auto decimals = static_cast<std::int64_t>(number.fraction_digits.size());
  value = ScaleByPowerOfTen(value, number.exponent - decimals);
  if (number.negative) value = -value;
  result = value;
  return x87::FlagsAfter(result);
}

// The usual texts without the unit: at most 19 significant digits and a decimal exponent of
// at most 19 either way. The digits are an exact 64-bit integer and so is the power of ten;
// the unit's one multiplication or division by it rounds the exact product or quotient to
// nearest, ties to even, and so does the integer arithmetic below. Same value, bit for bit, but
// no control word to load and no flag raised, which on the x87 cost more than the rest.
constexpr int kExactExponent = 19;
static_assert(std::size(kPow10Integer) == kExactExponent + 1);

// GCC and Clang on x86-64 have it; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 Uint128;

// Stores significand * 2^exponent (the significand's top bit set) as an extended value, by its
// bytes: loading it into the unit first would wait for those very stores.
void StoreExtended(std::uint64_t significand, int exponent, bool negative, Working& out) noexcept {
  const auto biased = static_cast<std::uint16_t>(exponent + 63 + 16383 + (negative ? 0x8000 : 0));
  auto* bytes = reinterpret_cast<unsigned char*>(&out);
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &biased, 2);
}

// The integer q (not zero) rounded to 64 significant bits, to nearest, ties to even.
void RoundInteger(Uint128 q, bool negative, Working& out) noexcept {
  const auto high = static_cast<std::uint64_t>(q >> 64);
  if (high == 0) {
    // Exact already.
    const auto low = static_cast<std::uint64_t>(q);
    const int shift = __builtin_clzll(low);
    StoreExtended(low << shift, -shift, negative, out);
    return;
  }
  const int shift = 64 - __builtin_clzll(high);  // bits below the 64 that stay
  auto kept = static_cast<std::uint64_t>(q >> shift);
  const Uint128 rest = q & ((static_cast<Uint128>(1) << shift) - 1);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  int e = shift;
  if (rest > half || (rest == half && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = 1ULL << 63;
      ++e;
    }
  }
  StoreExtended(kept, e, negative, out);
}

// The value of the digits when the exact path applies; false when it does not.
// exact * 10^n for |n| <= 19, rounded once to nearest, ties to even.
void ScaleExact(std::uint64_t exact, std::int64_t n, bool negative, Working& result) noexcept {
  if (exact == 0) {
    result = negative ? -0.0L : 0.0L;
    return;
  }
  if (n >= 0) {
    const Uint128 product = static_cast<Uint128>(exact) * kPow10Integer[n];
    RoundInteger(product, negative, result);
    return;
  }
  // exact * 2^s / 10^k, with s chosen so that the quotient has exactly 64 bits: one division,
  // whose remainder says where the value lies between the quotient and the next integer.
  const std::uint64_t divisor = kPow10Integer[-n];
  int s = 64 + (64 - __builtin_clzll(divisor)) - (64 - __builtin_clzll(exact));
  Uint128 numerator = static_cast<Uint128>(exact) << s;
  if (static_cast<std::uint64_t>(numerator >> 64) >= divisor) {  // the quotient had 65 bits
    numerator >>= 1;
    --s;
  }
  std::uint64_t kept, remainder;
  asm("divq %4"
      : "=a"(kept), "=d"(remainder)
      : "a"(static_cast<std::uint64_t>(numerator)),
        "d"(static_cast<std::uint64_t>(numerator >> 64)), "rm"(divisor));
  if (remainder > divisor - remainder || (remainder == divisor - remainder && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = 1ULL << 63;
      --s;
    }
  }
  StoreExtended(kept, -s, negative, result);
}

// The value of a scanned text when the exact path applies; false when it does not.
bool ExactValue(const ScannedNumber& number, Working& result) noexcept {
  std::uint64_t exact = 0;
  int taken = 0;
  for (std::string_view part : {number.integer_digits, number.fraction_digits}) {
    for (const char c : part) {
      if (taken == 0 && c == '0') continue;
      if (taken == kExactDigits) return false;
      exact = exact * 10 + static_cast<std::uint64_t>(c - '0');
      ++taken;
    }
  }
  const std::int64_t n = number.exponent - static_cast<std::int64_t>(number.fraction_digits.size());
  if (n < -kExactExponent || n > kExactExponent) return false;
  ScaleExact(exact, n, number.negative, result);
  return true;
}

// The common shape of a box text, read in one pass without the general scanner: digits with at
// most one separator, no blank, sign or exponent, at most 19 significant digits and 19
// decimals. False sends the text to the general path, which gives the same value for it.
bool PlainValue(std::string_view text, char separator, Working& result) noexcept {
  std::uint64_t exact = 0;
  int taken = 0;
  int decimals = 0;
  bool digit_seen = false;
  bool separator_seen = false;
  for (const char c : text) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
    if (digit < 10) {
      digit_seen = true;
      decimals += separator_seen;
      if (exact == 0 && digit == 0) continue;
      if (++taken > kExactDigits) return false;
      exact = exact * 10 + digit;
    } else if (c == separator && !separator_seen) {
      separator_seen = true;
    } else {
      return false;
    }
  }
  if (!digit_seen || decimals > kExactExponent) return false;
  ScaleExact(exact, -decimals, false, result);
  return true;
}

}  // namespace

bool TryTextToNumber(std::string_view text, NumberFormat format, Working& value) noexcept {
  if (PlainValue(text, format.decimal_separator, value)) {
    // The unit was not used: only flags the caller left may be pending.
    if ((x87::StatusWord() & kAllFlags) != 0) x87::ClearFlags();
    return true;
  }
  const auto number = ScanNumberText(text, format.decimal_separator);
  if (!number) {
    x87::ClearFlags();  // a refusal, too, leaves no flag of the caller's pending
    return false;
  }
  if (ExactValue(*number, value)) {
    // The unit was not used: only flags the caller left may be pending.
    if ((x87::StatusWord() & kAllFlags) != 0) x87::ClearFlags();
    return true;
  }
  const std::uint16_t caller_cw = x87::ControlWord();
  if (caller_cw != kWorkingControlWord) x87::LoadControlWord(kWorkingControlWord);
  Working result;
  const std::uint16_t flags = ComputeValue(*number, result);
  x87::ClearFlags();
  if (caller_cw != kWorkingControlWord) x87::LoadControlWord(caller_cw);
  if (flags & (kFlagOverflow | kFlagInvalid)) return false;
  value = result;
  return true;
}

Working TextToNumber(std::string_view text, NumberFormat format) {
  Working value;
  if (!TryTextToNumber(text, format, value)) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw EConvertError(std::move(message));
  }
  return value;
}

Working TextToNumber(std::string_view text) { return TextToNumber(text, CurrentNumberFormat()); }

}  // namespace payout

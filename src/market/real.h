// The market library's number type, Real, chosen per platform; every market value and every
// caller that holds one spells it Real, never the built-in type behind it.
//
//   x86-64              long double: the x87 extended format, 64-bit significand
//   aarch64 (glibc)     long double: IEEE binary128, 113-bit significand, in software; the C
//                       library's exp, log and sqrt are accurate to the format
//   WebAssembly         long double: IEEE binary128 in software, as on aarch64; emscripten's
//   (emscripten)        libc takes exp and log (not sqrt) through double, so the power method
//                       is accurate to about 1e-15 there and everything else to the format.
//                       Link with -sPRINTF_LONG_DOUBLE=1, or printf takes it through double.
//
// The promises of docs/market.md (a solve's residual at most 1e-15, within 1e-13 of the
// 50-digit reference) need more than double's 53 bits for large markets: a residual is a sum
// of n rounded values. A platform whose long double is only double is refused here rather than
// given weaker results. Text conversions go through the C library's long double forms (%Lg,
// strtold), so Real is long double wherever it is accepted.
#pragma once

#include <limits>

namespace payout::market {

using Real = long double;

static_assert(std::numeric_limits<Real>::digits >= 64,
              "the market library needs a number type of at least 64 significand bits");

// Enough significant digits to write any Real so that it reads back exactly: 21 for the x87
// format, 36 for binary128.
inline constexpr int kRealDigits = std::numeric_limits<Real>::max_digits10;

}  // namespace payout::market

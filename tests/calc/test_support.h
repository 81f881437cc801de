// Helpers shared by the core tests: exact value printing and flag checks.
#pragma once

#include <cstdio>
#include <string>

#include "calc/float_env.h"
#include "calc/precision.h"

namespace payout::testing {

// "%.25Lg" and "%La" of a value, for failure messages and digit-prefix checks.
inline std::string Digits(Working value, int significant = 25) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%.*Lg", significant, value);
  return buffer;
}

inline std::string Hex(Working value) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%La", value);
  return buffer;
}

// True when bits and sign agree (so -0 differs from 0).
inline bool SameBits(Working a, Working b) { return __builtin_memcmp(&a, &b, 10) == 0; }

inline bool ErrorFlagsClear() { return (x87::StatusWord() & kErrorFlags) == 0; }

}  // namespace payout::testing

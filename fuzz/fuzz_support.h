// What every fuzz target shares: the unit's state checks and a hard stop on a broken rule.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "extended/float_env.h"

namespace payout::fuzz {

// Prints the input as C escapes, so a finding can be pasted into a test table.
inline void PrintText(const char* label, std::string_view text) {
  std::fprintf(stderr, "%s \"", label);
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", c);
    }
  }
  std::fputs("\"\n", stderr);
}

[[noreturn]] inline void Fail(const char* rule, std::string_view input) {
  std::fprintf(stderr, "rule broken: %s\n", rule);
  PrintText("input", input);
  std::abort();
}

inline void Check(bool holds, const char* rule, std::string_view input) {
  if (!holds) Fail(rule, input);
}

#if PAYOUT_EXTENDED_X87
// The control word a command leaves, and no flag behind: what the next command needs. Only the
// x87 build has a unit to leave; the software model keeps no state (and core_x87_instructions
// shows that its core runs no x87 instruction), so its fuzzers have nothing to check here.
inline bool UnitIsClean() {
  return x87::ControlWord() == x87::kWorkingControlWord && (x87::StatusWord() & kAllFlags) == 0;
}
#endif

}  // namespace payout::fuzz

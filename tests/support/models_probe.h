// What the core does with a text, written down as text: the value's bits or the error, the
// narrowed Odds value, both fixed patterns, and the formulas over a match. Built once with each
// arithmetic (the second copy in namespace payout_other), so tests and fuzzers can hold the
// software model against the unit on whole commands, byte for byte.
#pragma once

#include <string>
#include <string_view>

#define PAYOUT_MODELS_PROBE                                                                        \
  /* TextToNumber, NarrowToOdds and FormatFixed of one text. */                                    \
  std::string TraceText(std::string_view text, char separator);                                    \
  /* PayoutRate and ConvertOdds over three odds texts and a target, as the commands run. */        \
  std::string TraceMatch(std::string_view win, std::string_view draw, std::string_view loss,       \
                         std::string_view target, char separator);                                 \
  /* FormatFixed of any 80-bit encoding. */                                                        \
  std::string TraceFormat(unsigned long long significand, unsigned sign_exponent, char separator); \
  /* The name of the arithmetic this copy computes with. */                                        \
  const char* Arithmetic();

namespace payout::probe {
PAYOUT_MODELS_PROBE
}  // namespace payout::probe

namespace payout_other::probe {
PAYOUT_MODELS_PROBE
}  // namespace payout_other::probe

#include "calc/float_env.h"

#include "calc/errors.h"

namespace payout {

void InitFloatEnvironment() noexcept {
  asm volatile("fninit");
  x87::LoadControlWord(kWorkingControlWord);
}

void RaiseOnErrorFlags(std::uint16_t flags) {
  if ((flags & kErrorFlags) == 0) return;
  // Leave the unit as at start-up, so the next command starts clean.
  InitFloatEnvironment();
  if (flags & kFlagInvalid) throw EInvalidOp();
  if (flags & kFlagZeroDivide) throw EZeroDivide();
  throw EOverflow();
}

}  // namespace payout

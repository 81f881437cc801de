/*
 * Readies the x87 unit in that build, and turns a faulting step's flags into one thrown error
 * after a reset.
 */
#include "calc/float_env.h"

#include "calc/errors.h"

namespace payout {

void InitFloatEnvironment() noexcept {
#if PAYOUT_EXTENDED_X87
  x87::Initialise();
#endif
}

void RaiseErrorFlags(FpFlags flags) {
  InitFloatEnvironment();
  if (flags & kFlagInvalid) throw EInvalidOp();
  if (flags & kFlagZeroDivide) throw EZeroDivide();
  throw EOverflow();
}

}  // namespace payout

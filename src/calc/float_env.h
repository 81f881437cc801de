// The floating-point environment the arithmetic runs under, and the raising of the errors that
// a faulting step's flags name.
//
// Every operation reports its own flags (precision.h), so the faults are found from them at the
// step that faults. The x87 build keeps the unit masked, with 64-bit precision and round to
// nearest; the software model has no state at all.
#pragma once

#include "calc/fp_flags.h"
#include "calc/precision.h"

namespace payout {

// Readies the unit of this thread (the x87 build: all flags cleared, the working control word
// loaded); nothing for the software model. Called at start-up, on every worker thread and after
// every floating-point error.
void InitFloatEnvironment() noexcept;

[[noreturn]] void RaiseErrorFlags(FpFlags flags);

// Raises the error kind of the first error flag in `flags`, if any: invalid operation, then
// division by zero, then overflow. The unit is reset first, so the next command starts clean.
inline void RaiseOnErrorFlags(FpFlags flags) {
  if ((flags & kErrorFlags) != 0) [[unlikely]] {
    RaiseErrorFlags(flags);
  }
}

// Clears the unit's flags (the x87 build): a refused text leaves none pending.
inline void ClearFloatFlags() noexcept {
#if PAYOUT_EXTENDED_X87
  x87::ClearFlags();
#endif
}

// Runs a number text's conversion under the working settings and puts the caller's back, with
// no flag pending, when it ends (the x87 build; nothing to do for the software model).
class ScopedWorkingEnvironment {
 public:
#if PAYOUT_EXTENDED_X87
  ScopedWorkingEnvironment() noexcept : caller_(x87::ControlWord()) {}
  ~ScopedWorkingEnvironment() {
    if (caller_ != x87::kWorkingControlWord) x87::LoadControlWord(caller_);
    x87::ClearFlags();
  }

 private:
  std::uint16_t caller_;
#else
  ScopedWorkingEnvironment() noexcept = default;
#endif
  ScopedWorkingEnvironment(const ScopedWorkingEnvironment&) = delete;
  ScopedWorkingEnvironment& operator=(const ScopedWorkingEnvironment&) = delete;
};

}  // namespace payout

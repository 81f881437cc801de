// The floating-point environment the arithmetic runs under.
//
// Every operation reports its own flags (precision.h), so the faults are found from them at the
// step that faults. The x87 build keeps the unit masked, with 64-bit precision and round to
// nearest; the software model has no state at all.
#pragma once

#include "extended/fp_flags.h"
#include "extended/precision.h"

namespace payout {

// Readies the unit of this thread (the x87 build: all flags cleared, the working control word
// loaded); nothing for the software model. Called at start-up, on every worker thread and after
// every floating-point error.
void InitFloatEnvironment() noexcept;

// Clears the unit's flags (the x87 build): a refused text leaves none pending.
inline void ClearFloatFlags() noexcept {
#if PAYOUT_EXTENDED_X87
  x87::ClearFlags();
#endif
}

// The x87 build: keeps the caller's control word, and when the scope ends (by return or by an
// exception) loads it again if an operation inside replaced it with the working one (each loads
// that itself) and clears the flags the operations left. The software model touches no unit, so
// the object is empty there.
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

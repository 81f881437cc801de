/*
 * Readies this thread's floating-point unit in the x87 build; the software model needs nothing.
 */
#include "extended/float_env.h"

namespace payout {

void InitFloatEnvironment() noexcept {
#if PAYOUT_EXTENDED_X87
  x87::Initialise();
#endif
}

}  // namespace payout

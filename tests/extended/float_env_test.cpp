/*
 * Checks, on x87 builds only, that initialising the float environment sets the expected control
 * word and leaves no status flags raised.
 */
#include "extended/float_env.h"

#include <gtest/gtest.h>

namespace payout {
namespace {

#if PAYOUT_EXTENDED_X87
TEST(FloatEnvironment, WorkingControlWordIsTheDesignedOneWithFaultsMasked) {
  InitFloatEnvironment();
  EXPECT_EQ(x87::ControlWord(), 0x137F);
  // Apart from the error-flag and reserved bits, the word must equal the designed one.
  EXPECT_EQ(x87::ControlWord() & ~(kErrorFlags | x87::kControlReservedBit),
            x87::kDesignedControlWord);
  EXPECT_EQ(x87::StatusWord() & kAllFlags, 0);
}

#endif

}  // namespace
}  // namespace payout

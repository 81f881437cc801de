/*
 * RaiseOnErrorFlags turns fault flags into one exception: invalid first, then zero-divide, then
 * overflow, and none for underflow, inexact or denormal alone. On x87 builds the tests also check
 * the control word InitFloatEnvironment loads, and that raising resets the unit.
 */
#include "calc/float_env.h"

#include <gtest/gtest.h>

#include "calc/errors.h"

namespace payout {
namespace {

TEST(FloatEnvironment, RaiseOnErrorFlagsNamesTheFirstFault) {
  EXPECT_THROW(RaiseOnErrorFlags(kFlagInvalid | kFlagZeroDivide | kFlagOverflow), EInvalidOp);
  EXPECT_THROW(RaiseOnErrorFlags(kFlagZeroDivide | kFlagOverflow | kFlagInexact), EZeroDivide);
  EXPECT_THROW(RaiseOnErrorFlags(kFlagOverflow | kFlagInexact), EOverflow);
  EXPECT_NO_THROW(RaiseOnErrorFlags(kFlagUnderflow | kFlagInexact | kFlagDenormal));
}

#if PAYOUT_EXTENDED_X87
TEST(FloatEnvironment, WorkingControlWordIsTheDesignedOneWithFaultsMasked) {
  InitFloatEnvironment();
  EXPECT_EQ(x87::ControlWord(), 0x137F);
  EXPECT_EQ(x87::ControlWord() & ~(kErrorFlags | x87::kControlReservedBit),
            x87::kDesignedControlWord);
  EXPECT_EQ(x87::StatusWord() & kAllFlags, 0);
}

TEST(FloatEnvironment, RaiseOnErrorFlagsResetsTheUnit) {
  // Loads another control word first, so the raise must restore the working one itself.
  x87::LoadControlWord(0x037F);
  EXPECT_THROW(RaiseOnErrorFlags(kFlagZeroDivide | kFlagInexact), EZeroDivide);
  EXPECT_EQ(x87::ControlWord(), x87::kWorkingControlWord);
  EXPECT_EQ(x87::StatusWord() & kAllFlags, 0);
}
#endif

}  // namespace
}  // namespace payout

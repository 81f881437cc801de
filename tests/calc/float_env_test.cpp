#include "calc/float_env.h"

#include <gtest/gtest.h>

#include "calc/errors.h"

namespace payout {
namespace {

TEST(FloatEnvironment, WorkingControlWordIsTheDesignedOneWithFaultsMasked) {
  InitFloatEnvironment();
  EXPECT_EQ(x87::ControlWord(), 0x137F);
  EXPECT_EQ(x87::ControlWord() & ~(kErrorFlags | kControlReservedBit), kDesignedControlWord);
  EXPECT_EQ(x87::StatusWord() & kAllFlags, 0);
}

TEST(FloatEnvironment, RaiseOnErrorFlagsResetsTheUnit) {
  x87::LoadControlWord(0x037F);
  EXPECT_THROW(RaiseOnErrorFlags(kFlagZeroDivide | kFlagInexact), EZeroDivide);
  EXPECT_EQ(x87::ControlWord(), kWorkingControlWord);
  EXPECT_EQ(x87::StatusWord() & kAllFlags, 0);
  EXPECT_NO_THROW(RaiseOnErrorFlags(kFlagUnderflow | kFlagInexact | kFlagDenormal));
}

}  // namespace
}  // namespace payout

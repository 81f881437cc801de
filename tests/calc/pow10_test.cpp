/*
 * Checks the power-of-ten tables and ScaleByPowerOfTen. Each table entry must equal what strtold
 * gives for "1eK", with small entries stepping K by 1, medium by 32 and large by 512. Scaling
 * splits the exponent into one part from each table and applies them as separate rounded
 * multiplies or divides.
 */
#include "calc/pow10.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace payout {
namespace {

using testing::Hex;

// glibc's strtold rounds correctly, so "1eK" is the extended value nearest 10^K.
Working Nearest(int power) {
  const std::string text = "1e" + std::to_string(power);
  return std::strtold(text.c_str(), nullptr);
}

TEST(Pow10Tables, EveryEntryIsTheNearestExtendedValue) {
  for (int i = 0; i < kPow10SmallCount; ++i) {
    EXPECT_EQ(kPow10Small[i], Nearest(i)) << "10^" << i << " " << Hex(kPow10Small[i]);
  }
  for (int i = 0; i < kPow10MediumCount; ++i) {
    EXPECT_EQ(kPow10Medium[i], Nearest(32 * i)) << "10^" << 32 * i;
  }
  for (int i = 0; i < kPow10LargeCount; ++i) {
    EXPECT_EQ(kPow10Large[i], Nearest(512 * i)) << "10^" << 512 * i;
  }
}

TEST(ScaleByPowerOfTen, SplitsLargeExponentsIntoThreeRoundedSteps) {
  EXPECT_EQ(ScaleByPowerOfTen(895.0L, 0), 895.0L);
  EXPECT_EQ(ScaleByPowerOfTen(895.0L, -3), 895.0L / 1000.0L);
  EXPECT_EQ(ScaleByPowerOfTen(3.0L, 31), 3.0L * kPow10Small[31]);
  // 600 = 24 + 64 + 512: multiplied in that order.
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, 600),
            1.0L * kPow10Small[24] * kPow10Medium[2] * kPow10Large[1]);
  EXPECT_EQ(ScaleByPowerOfTen(7.0L, -600),
            7.0L / kPow10Small[24] / kPow10Medium[2] / kPow10Large[1]);
  // 5119 = 31 + 15·32 + 9·512, the largest exponent the three tables cover; at 5120 the result is
  // zero.
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, -5119),
            1.0L / kPow10Small[31] / kPow10Medium[15] / kPow10Large[9]);
  EXPECT_EQ(ScaleByPowerOfTen(1e4000L, -5120), 0.0L);
}

}  // namespace
}  // namespace payout

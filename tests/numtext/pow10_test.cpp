/*
 * Checks the power-of-ten tables entry by entry against strtold, checks integer division by 10^k
 * against the plain quotient, and checks how ScaleByPowerOfTen splits an exponent into a small, a
 * medium and a large step, each rounded in turn.
 */
#include "numtext/pow10.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace payout {
namespace {

using testing::Hex;

// glibc's strtold rounds correctly, so "1eK" is the extended value nearest 10^K.
Working Nearest(int power) {
  const std::string text = "1e" + std::to_string(power);
  return testing::W(std::strtold(text.c_str(), nullptr));
}

// The small table holds 10^i, the medium one 10^(32i) and the large one 10^(512i).
TEST(Pow10Tables, EveryEntryIsTheNearestExtendedValue) {
  for (int i = 0; i < kPow10SmallCount; ++i) {
    EXPECT_TRUE(kPow10Small[i].SameBits(Nearest(i))) << "10^" << i << " " << Hex(kPow10Small[i]);
  }
  for (int i = 0; i < kPow10MediumCount; ++i) {
    EXPECT_TRUE(kPow10Medium[i].SameBits(Nearest(32 * i))) << "10^" << 32 * i;
  }
  for (int i = 0; i < kPow10LargeCount; ++i) {
    EXPECT_TRUE(kPow10Large[i].SameBits(Nearest(512 * i))) << "10^" << 512 * i;
  }
}

Working Scale(Working value, std::int64_t n) {
  // The flags are dropped; only the value is compared.
  FpFlags flags = 0;
  return ScaleByPowerOfTen(value, n, flags);
}

// Against the division itself: random numerators of every length below 2^63, and those on both
// sides of each multiple's edge.
TEST(DivideByPowerOfTen, IsTheIntegerQuotient) {
  std::mt19937_64 random(23);
  for (int k = 0; k < 20; ++k) {
    const std::uint64_t power = kPow10Integer[k];
    std::vector<std::uint64_t> numerators = {0, 1, (1ULL << 63) - 1, power, power - 1};
    for (int i = 0; i < 200000; ++i) {
      // Shifting right by 1 to 63 bits gives numerators of every length below 2^63.
      const std::uint64_t x = random() >> (1 + random() % 63);
      numerators.push_back(x);
      const std::uint64_t edge = x / power * power;
      numerators.push_back(edge);
      if (edge > 0) numerators.push_back(edge - 1);
    }
    for (const std::uint64_t x : numerators) {
      ASSERT_EQ(DivideByPowerOfTen(x, k), x / power) << x << " / 10^" << k;
    }
  }
}

TEST(ScaleByPowerOfTen, SplitsLargeExponentsIntoThreeRoundedSteps) {
  using testing::Div;
  using testing::Mul;
  using testing::W;
  EXPECT_TRUE(Scale(W(895), 0).SameBits(W(895)));
  EXPECT_TRUE(Scale(W(895), -3).SameBits(Div(W(895), W(1000))));
  EXPECT_TRUE(Scale(W(3), 31).SameBits(Mul(W(3), kPow10Small[31])));
  // 600 = 24 + 64 + 512: multiplied in that order.
  EXPECT_TRUE(
      Scale(W(1), 600).SameBits(Mul(Mul(kPow10Small[24], kPow10Medium[2]), kPow10Large[1])));
  EXPECT_TRUE(Scale(W(7), -600)
                  .SameBits(Div(Div(Div(W(7), kPow10Small[24]), kPow10Medium[2]), kPow10Large[1])));
  // 5119 = 31 + 480 + 4608, that is entry 31, 15 × 32 and 9 × 512.
  EXPECT_TRUE(
      Scale(W(1), -5119)
          .SameBits(Div(Div(Div(W(1), kPow10Small[31]), kPow10Medium[15]), kPow10Large[9])));
  // 10^4000 divided by 10^5120 underflows to zero.
  EXPECT_TRUE(Scale(W(1e4000L), -5120).SameBits(W(0)));
}

}  // namespace
}  // namespace payout

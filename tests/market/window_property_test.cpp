// The multiplicative method converts exactly as the window's convert command: given the same
// operands (odds, target and the rate shown in Edit4), the same three-decimal texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calc/payout.h"
#include "market/margin.h"
#include "market/market.h"
#include "numtext/text_to_number.h"
#include "rules/box_set.h"
#include "rules/commands.h"
#include "test_support.h"

namespace payout::market {
namespace {

std::string Decimal(int hundredths, int decimals) {
  char text[32];
  const int scale = decimals == 2 ? 100 : 1000;
  std::snprintf(text, sizeof text, "%d.%0*d", hundredths / scale, decimals, hundredths % scale);
  return text;
}

TEST(WindowConvert, MultiplicativeScalingMatchesDigitForDigit) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> odds_hundredths(101, 3000);
  std::uniform_int_distribution<int> target_thousandths(800, 1050);
  const Box odds_boxes[] = {Box::kEdit1, Box::kEdit2, Box::kEdit3};
  const Box converted_boxes[] = {Box::kEdit6, Box::kEdit7, Box::kEdit8};
  for (int trial = 0; trial < 20000; ++trial) {
    TextBoxSet boxes;
    std::string texts[3];
    for (int i = 0; i < 3; ++i) {
      texts[i] = Decimal(odds_hundredths(random), 2);
      boxes.Write(odds_boxes[i], texts[i]);
    }
    const std::string target_text = Decimal(target_thousandths(random), 3);
    boxes.Write(Box::kEdit5, target_text);
    ASSERT_FALSE(RunCompute(boxes));
    RunConvert(boxes);

    // The window's operands: every box narrowed to an Odds value, the rate as shown.
    const Odds rate = NarrowToOdds(TextToNumber(boxes.Text(Box::kEdit4)));
    const Odds target = NarrowToOdds(TextToNumber(target_text));
    for (int i = 0; i < 3; ++i) {
      const Odds odds = NarrowToOdds(TextToNumber(texts[i]));
      const Real ours = ScaleToPayout(odds, target, rate);
      // The market's value, rounded once where its type is wider than the window's.
      const Working nearest = payout::testing::FromLongDouble(ours);
      ASSERT_EQ(FormatFixed(nearest, kOddsPattern), boxes.Text(converted_boxes[i]))
          << texts[0] << " " << texts[1] << " " << texts[2] << " at " << target_text;
#if LDBL_MANT_DIG == 64
      ASSERT_TRUE(nearest.SameBits(ConvertOdds(odds, target, rate)));  // the same type: bit for bit
#endif
    }
  }
}

// And the method uses that scaling with the market's own rate, bit for bit.
TEST(WindowConvert, RepriceIsTheScalingAtTheMarketsRate) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int> odds_hundredths(101, 3000);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<Real> odds(3);
    for (Real& o : odds) o = static_cast<Odds>(odds_hundredths(random) / 100.0);
    const Real rate = Measure(ImpliedProbabilities(odds), 1).payout;
    std::vector<Real> out(3);
    Reprice(Method::kMultiplicative, odds, 1, 0.895f, out);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(out[i], ScaleToPayout(odds[i], 0.895f, rate));
  }
}

}  // namespace
}  // namespace payout::market

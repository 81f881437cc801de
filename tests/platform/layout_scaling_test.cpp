// Fitting the stored layout to a screen: the font by the density, positions and sizes by the text
// height of that font, every value rounded on its own, half away from zero.
#include "platform/layout_scaling.h"

#include <gtest/gtest.h>

namespace payout::platform {
namespace {

TEST(MulDiv, RoundsHalfAwayFromZero) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {11, 144, 96, 17},                              // 16.5
      {-11, 144, 96, -17},                            // -16.5
      {11, -144, 96, -17},                            // the sign from either factor
      {11, 144, -96, -17},                            // or from the divisor
      {11, 120, 96, 14},                              // 13.75
      {11, 104, 96, 12},                              // 11.9166...
      {11, 100, 96, 11},                              // 11.4583...
      {5, 1, 2, 3},                                   // 2.5
      {3, 1, 2, 2},                                   // 1.5: not to even
      {259, 20, 13, 398},                             // 398.46
      {199, 20, 13, 306},                             // 306.15
      {46, 20, 13, 71},                               // 70.77
      {0, 20, 13, 0},      {1 << 30, 4, 8, 1 << 29},  // the product does not overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

constexpr StoredDensity kStored{96, 13, 11};

// A font as installed: "0" in it is `text_height` pixels high at `font_height` pixels. Asked
// for any other height, the test fails, since the rule measured the wrong font.
TextHeightOf FontWith(int font_height, int text_height) {
  return [=](int asked) {
    EXPECT_EQ(asked, font_height) << "measured a font of the wrong height";
    return text_height;
  };
}

TextHeightOf NeverMeasured() {
  return [](int asked) {
    ADD_FAILURE() << "measured a font of " << asked << " pixels on the stored density";
    return 0;
  };
}

struct ScreenCase {
  const char* name;
  int pixels_per_inch;
  int font_height;  // the window font there
  int text_height;  // "0" in that font
  int client_width, client_height;
  Rect edit1;    // stored 40, 24, 46, 21
  Rect label9;   // stored 8, 160, 241, 17
  Rect button1;  // stored 160, 56, 49, 22
};

// The text heights at 14, 17 and 22 pixels are those of DejaVu Sans, the window's font.
const ScreenCase kScreens[] = {
    {"120 dpi", 120, 14, 16, 319, 245, {49, 30, 57, 24}, {10, 197, 297, 21}, {197, 69, 60, 27}},
    {"144 dpi", 144, 17, 20, 398, 306, {62, 37, 71, 28}, {12, 246, 371, 26}, {246, 86, 75, 34}},
    {"192 dpi", 192, 22, 25, 498, 383, {77, 46, 88, 33}, {15, 308, 463, 33}, {308, 108, 94, 42}},
    // Smaller than the stored text: everything shrinks.
    {"72 dpi", 72, 8, 10, 199, 153, {31, 18, 35, 18}, {6, 123, 185, 13}, {123, 43, 38, 17}},
    // A font whose "0" is 13 pixels high at the new density: nothing moves, and the edit boxes
    // stay 13 + 8.
    {"120 dpi, 13-pixel text",
     120,
     14,
     13,
     259,
     199,
     {40, 24, 46, 21},
     {8, 160, 241, 17},
     {160, 56, 49, 22}},
};

TEST(LayoutScale, FollowsTheTextHeightOfTheScaledFont) {
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.name);
    const LayoutScale scale(kStored, c.pixels_per_inch, FontWith(c.font_height, c.text_height));
    EXPECT_EQ(scale.FontHeight(), c.font_height);
    EXPECT_EQ(scale.TextHeight(), c.text_height);
    EXPECT_EQ(scale.Moves(), c.text_height != 13);
    EXPECT_EQ(scale.Scale(259), c.client_width);
    EXPECT_EQ(scale.Scale(199), c.client_height);
    const Rect edit1 = scale.Scale(Rect{40, 24, 46, 21});
    EXPECT_EQ((Rect{edit1.left, edit1.top, edit1.width, scale.EditHeight()}), c.edit1);
    EXPECT_EQ(scale.Scale(Rect{8, 160, 241, 17}), c.label9);
    EXPECT_EQ(scale.Scale(Rect{160, 56, 49, 22}), c.button1);
  }
}

// Each value on its own, not the right edge: 40 + 46 at 20/13 would end at 132, not 62 + 71.
TEST(LayoutScale, RoundsWidthsOnTheirOwn) {
  const LayoutScale scale(kStored, 144, FontWith(17, 20));
  const Rect edit1 = scale.Scale(Rect{40, 24, 46, 21});
  EXPECT_EQ(edit1.left + edit1.width, 133);
}

TEST(LayoutScale, StoredDensityLeavesEverythingAsStored) {
  // Also without a known screen (density 0).
  for (int pixels_per_inch : {96, 0, -1}) {
    SCOPED_TRACE(pixels_per_inch);
    const LayoutScale scale(kStored, pixels_per_inch, NeverMeasured());
    EXPECT_FALSE(scale.Moves());
    EXPECT_EQ(scale.FontHeight(), 11);
    EXPECT_EQ(scale.TextHeight(), 13);
    EXPECT_EQ(scale.EditHeight(), 21);
    EXPECT_EQ(scale.Scale(Rect{8, 160, 241, 17}), (Rect{8, 160, 241, 17}));
    EXPECT_EQ(scale.Scale(259), 259);
  }
}

}  // namespace
}  // namespace payout::platform

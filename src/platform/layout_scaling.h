// How a layout stored for one screen density is fitted to the screen the window opens on. Plain
// integers only, so that the rule is tested without a display or a font.
#pragma once

#include <functional>

#include "platform/types.h"

namespace payout::platform {

// number × numerator ÷ denominator, computed exactly and rounded half away from zero, as the
// platform the layouts were made on rounds every scaled coordinate. denominator must not be 0.
//   MulDiv(11, 144, 96) = 17 (16.5), MulDiv(-11, 144, 96) = -17, MulDiv(259, 20, 13) = 398.
int MulDiv(int number, int numerator, int denominator);

// The density a layout was made for.
struct StoredDensity {
  int pixels_per_inch;  // of the screen it was made on
  int text_height;      // height of the text "0" in the window font there
  int font_height;      // the window font's character height in pixels there
};

// The window font's height in pixels and the height of "0" in a font of that height, as the
// font that is installed draws it.
using TextHeightOf = std::function<int(int font_height)>;

// What a layout becomes on one screen.
class LayoutScale {
 public:
  // On a screen of `pixels_per_inch` the font keeps its size in points, so its pixel height
  // follows the density; the layout follows the text height of that font. On the density the
  // layout was made for, the stored font is taken at its stored text height and nothing is
  // measured, so the window is exactly as stored. A density of 0 or below (no screen known)
  // counts as the stored one.
  LayoutScale(const StoredDensity& stored, int pixels_per_inch, const TextHeightOf& text_height_of);

  int FontHeight() const noexcept { return font_height_; }
  int TextHeight() const noexcept { return text_height_; }
  // True when positions and sizes change: the text height differs from the stored one.
  bool Moves() const noexcept { return text_height_ != stored_text_height_; }

  // A stored position or size on this screen; each value is rounded on its own.
  int Scale(int stored) const;
  Rect Scale(const Rect& stored) const;

  // An edit box is as high as its font's character cell plus a sunken border of 4 frame lines
  // above and below, whatever height was stored: 13 + 8 = 21 at the usual 96-dpi font.
  int EditHeight() const noexcept { return text_height_ + 8 * kBorderHeight; }

 private:
  // The width of one frame line, which does not grow with the density.
  static constexpr int kBorderHeight = 1;

  int stored_text_height_;
  int font_height_;
  int text_height_;
};

}  // namespace payout::platform

/*
 * Fits stored layout coordinates to the screen: the constructor scales the font height by the
 * density and measures its text height, and Scale maps each coordinate by the ratio of that text
 * height to the stored one.
 */
#include "platform/layout_scaling.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

namespace payout::platform {

int MulDiv(int number, int numerator, int denominator) {
  assert(denominator != 0);
  const std::int64_t product = std::int64_t{number} * numerator;
  const std::int64_t divisor = denominator;
  const std::int64_t magnitude =
      (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
  return static_cast<int>((product < 0) != (divisor < 0) ? -magnitude : magnitude);
}

LayoutScale::LayoutScale(const StoredDensity& stored, int pixels_per_inch,
                         const TextHeightOf& text_height_of)
    : stored_text_height_(stored.text_height),
      font_height_(stored.font_height),
      text_height_(stored.text_height) {
  if (pixels_per_inch <= 0 || pixels_per_inch == stored.pixels_per_inch) return;
  font_height_ = MulDiv(stored.font_height, pixels_per_inch, stored.pixels_per_inch);
  text_height_ = text_height_of(font_height_);
}

int LayoutScale::Scale(int stored) const {
  return Moves() ? MulDiv(stored, text_height_, stored_text_height_) : stored;
}

Rect LayoutScale::Scale(const Rect& stored) const {
  return {Scale(stored.left), Scale(stored.top), Scale(stored.width), Scale(stored.height)};
}

}  // namespace payout::platform

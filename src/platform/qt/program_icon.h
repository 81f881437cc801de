// The window icon's images as pixels, written at build time from assets/icons by
// tools/icon_pixels.cpp: start-up then reads no image file, since an image read loads every
// image format plugin first.
#pragma once

#include <cstdint>
#include <span>

namespace payout::platform::qt {

// One image: premultiplied ARGB, row by row.
struct IconImage {
  int width;
  int height;
  const std::uint32_t* pixels;
};

// 16, 32 and 48 pixels in 32-bit colour with transparency, then the same in 256 colours.
std::span<const IconImage> ProgramIconImages();

}  // namespace payout::platform::qt

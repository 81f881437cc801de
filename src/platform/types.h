// The plain values the window is described in: places, sizes, colours and its font.
#pragma once

#include <cstdint>
#include <string>

namespace payout::platform {

struct Point {
  int x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width, height;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left, top, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  std::uint8_t red, green, blue;
  friend bool operator==(const Color&, const Color&) = default;
};

// A font as the layout names it. `height` follows the Windows convention: negative is the
// character height in pixels (-11: 11 pixels, 8 points at 96 pixels per inch).
struct FontDesc {
  std::string face;
  int height;
  int charset;  // 1: DEFAULT_CHARSET, the system picks faces for characters the face lacks
};

inline constexpr int kDefaultCharset = 1;

}  // namespace payout::platform

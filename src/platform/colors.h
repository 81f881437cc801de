// The classic system colours the window is drawn in.
#pragma once

#include "platform/types.h"

namespace payout::platform {

inline constexpr Color kBtnFace{0xF0, 0xF0, 0xF0};
inline constexpr Color kWindow{0xFF, 0xFF, 0xFF};
inline constexpr Color kWindowText{0x00, 0x00, 0x00};
inline constexpr Color kGrayText{0x6D, 0x6D, 0x6D};
inline constexpr Color kHighlight{0x33, 0x99, 0xFF};
inline constexpr Color kHighlightText{0xFF, 0xFF, 0xFF};
inline constexpr Color kTeal{0x00, 0x80, 0x80};

}  // namespace payout::platform

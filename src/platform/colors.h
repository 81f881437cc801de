// The classic system colours the window is drawn in.
#pragma once

#include <QColor>

namespace payout::platform {

inline const QColor kBtnFace{0xF0, 0xF0, 0xF0};
inline const QColor kWindow{0xFF, 0xFF, 0xFF};
inline const QColor kWindowText{0x00, 0x00, 0x00};
inline const QColor kGrayText{0x6D, 0x6D, 0x6D};
inline const QColor kHighlight{0x33, 0x99, 0xFF};
inline const QColor kHighlightText{0xFF, 0xFF, 0xFF};
inline const QColor kTeal{0x00, 0x80, 0x80};

}  // namespace payout::platform

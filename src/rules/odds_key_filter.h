// The key rule of the three odds boxes: digits, one decimal separator, Backspace and Enter pass.
#pragma once

#include <cstdint>
#include <string_view>

#include "numtext/number_format.h"

namespace payout {

// Something that can take the keyboard focus: the Enter target of an odds box.
class FocusTarget {
 public:
  virtual ~FocusTarget() = default;
  // Moves the focus here at once; a box selects its whole text on entry.
  virtual void TakeFocus() = 0;
};

inline constexpr std::uint8_t kKeyNone = 0;
inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyEnter = 13;

// Decides one typed character `key` (an 8-bit code; 0 means dropped) against the box's whole
// current text, never the caret or selection. The separator is `format`'s, the one the odds
// are read with: where it is not the point, it takes the point's place, and a typed point is
// entered as the separator and judged as one.
//   0. the point becomes the separator;
//   1. a code other than 8, 13, the separator, '0'..'9' becomes 0;
//   2. the separator becomes 0 when the text already holds one anywhere;
//   3. the separator becomes 0 when the text is empty;
//   4. 13 moves the focus to `enter_target` before returning; the key stays 13.
//   point format: key '.', text "1" -> '.'; key '.', text "1.5" -> 0; key 'a' -> 0.
//   comma format: key ',', text "1" -> ','; key '.', text "1" -> ','; key '.', text "1,5" -> 0.
void FilterOddsKey(std::uint8_t& key, std::string_view box_text, FocusTarget& enter_target,
                   NumberFormat format);

}  // namespace payout

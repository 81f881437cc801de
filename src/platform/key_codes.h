// The 8-bit character codes a key-press handler meets for the keys that make control characters,
// as the system's keyboard translation produces them.
#pragma once

#include <cstdint>

namespace payout::platform {

inline constexpr std::uint8_t kBackspaceCode = 8;
inline constexpr std::uint8_t kCtrlEnterCode = 10;
inline constexpr std::uint8_t kEnterCode = 13;
inline constexpr std::uint8_t kEscapeCode = 27;
inline constexpr std::uint8_t kCtrlBackspaceCode = 127;

// Ctrl with a letter: 1 for A up to 26 for Z (Ctrl+C 3, Ctrl+V 22). `letter_index` is 0 for A.
constexpr std::uint8_t CtrlLetterCode(int letter_index) noexcept {
  return static_cast<std::uint8_t>(letter_index + 1);
}

// Ctrl with [, \ and ]: 27, 28 and 29.
inline constexpr std::uint8_t kCtrlBracketLeftCode = 27;
inline constexpr std::uint8_t kCtrlBackslashCode = 28;
inline constexpr std::uint8_t kCtrlBracketRightCode = 29;

// A code the box's own editing ignores: any control character but Backspace.
constexpr bool IsIgnoredControlCode(std::uint8_t code) noexcept {
  return code != kBackspaceCode && (code < 0x20 || code == 0x7f);
}

}  // namespace payout::platform

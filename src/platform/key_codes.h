// The 8-bit character codes a key-press handler meets for the keys that make control characters,
// as the system's keyboard translation produces them.
#pragma once

#include <cstdint>
#include <string>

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

// Where a key press goes, as each backend's key map tells it.
enum class KeyRoute {
  // Makes no character at the press: keys the box handles itself (arrows, Delete, Tab), and on
  // backends whose text arrives as an event of its own, the printable keys.
  kEditing,
  // Makes the characters in `codes`, one handler call each.
  kCharacters,
  // Held with Alt: goes to the window's accelerators, of which there are none; never a character.
  kAccelerator,
};

struct KeyChars {
  KeyRoute route = KeyRoute::kEditing;
  // Box text bytes: ASCII by its code, any other character as its UTF-8 bytes (128..255).
  std::string codes;
};

// A code the box's own editing ignores: any control character but Backspace.
constexpr bool IsIgnoredControlCode(std::uint8_t code) noexcept {
  return code != kBackspaceCode && (code < 0x20 || code == 0x7f);
}

}  // namespace payout::platform

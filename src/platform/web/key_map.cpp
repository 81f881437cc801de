/*
 * Turns a browser keydown into the 8-bit codes a key-press handler receives, and checks text typed
 * as characters. MapKeyDown tries its cases in a fixed order, so the modifier tests decide before
 * any key name is looked at; InputCodes keeps text whole or drops it whole.
 */
#include "platform/web/key_map.h"

#include "platform/key_codes.h"

namespace payout::platform::web {
namespace {

KeyChars Character(std::uint8_t code) {
  return {KeyRoute::kCharacters, std::string(1, static_cast<char>(code))};
}

// A key whose name is one printable ASCII character: "a", "5", "[".
bool IsOneCharacter(std::string_view key) {
  return key.size() == 1 && key[0] >= 0x20 && key[0] <= 0x7e;
}

}  // namespace

KeyChars MapKeyDown(const KeyDown& key) {
  if (key.composing || key.meta) return {};
  if (key.key == "Tab" || key.key == "Delete") return {};
  if (key.alt) {
    // AltGr arrives as Ctrl+Alt on Windows and types its character as input.
    if (key.ctrl) return {};
    // Alt with a printable key takes the accelerator route with no codes; Alt with any other key,
    // such as Alt+Enter, gets the empty result.
    return IsOneCharacter(key.key) ? KeyChars{KeyRoute::kAccelerator, {}} : KeyChars{};
  }
  if (key.key == "Backspace") return Character(key.ctrl ? kCtrlBackspaceCode : kBackspaceCode);
  if (key.key == "Enter") return Character(key.ctrl ? kCtrlEnterCode : kEnterCode);
  if (key.key == "Escape") return Character(kEscapeCode);
  if (key.ctrl && IsOneCharacter(key.key)) {
    const char c = key.key[0];
    // Either case gives the same code: Ctrl+c and Ctrl+C both give 3.
    if (c >= 'a' && c <= 'z') return Character(CtrlLetterCode(c - 'a'));
    if (c >= 'A' && c <= 'Z') return Character(CtrlLetterCode(c - 'A'));
    if (c == '[') return Character(kCtrlBracketLeftCode);
    if (c == '\\') return Character(kCtrlBackslashCode);
    if (c == ']') return Character(kCtrlBracketRightCode);
    if (c == ' ') return Character(0x20);
  }
  return {};
}

std::string InputCodes(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // One control byte empties the whole result, not only that byte. Bytes of 0x80 and up, the
    // parts of a UTF-8 character, pass.
    if (byte < 0x20 || byte == 0x7f) return {};
  }
  return std::string(text);
}

}  // namespace payout::platform::web

// What a browser key press makes for a key-press handler: the 8-bit character codes the
// original platform would have delivered for it, or nothing at the key press itself. Plain C++,
// so that the map is tested without a browser.
#pragma once

#include <string>
#include <string_view>

#include "platform/key_codes.h"

namespace payout::platform::web {

// A keydown as the browser reports it: KeyboardEvent.key and the modifier keys held.
struct KeyDown {
  std::string_view key;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool composing = false;  // part of an input method's composition
};

// Backspace 8 (with Ctrl 127), Enter 13 (with Ctrl 10), Escape 27, Ctrl+letter 1..26
// (Ctrl+C 3, Ctrl+V 22), Ctrl+[ \ ] 27..29. Keys with the system's own modifier (Cmd on a Mac)
// and keys of a composition are left to the browser.
//   {"Enter"} -> "\r"; {"c", ctrl} -> "\x03"; {"5", alt} -> kAccelerator; {"a"} -> kEditing.
KeyChars MapKeyDown(const KeyDown& key);

// The codes of text typed as characters (a key or a phone keyboard's input event): its UTF-8
// bytes, one handler call each; "" for text with a line break or another control character,
// which no key types into a single-line box.
//   "2" -> "2"; "é" -> "\xc3\xa9"; "a\tb" -> "".
std::string InputCodes(std::string_view text);

}  // namespace payout::platform::web

// What a key press makes for a key-press handler: the 8-bit character codes the original
// platform would have delivered for it, or no character at all.
#pragma once

#include <QKeyEvent>
#include <QString>
#include <string>

#include "platform/key_codes.h"

namespace payout::platform::qt {

// Backspace 8 (with Ctrl 127), Enter and keypad Enter 13 (with Ctrl 10), Escape 27,
// Ctrl+letter 1..26 (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26), Ctrl+[ \ ] 27..29,
// printable text by its bytes; other Ctrl combinations make no character.
//   'a' -> "a"; Ctrl+C -> "\x03"; Left -> kEditing; Alt+5 -> kAccelerator; "é" -> "\xc3\xa9".
KeyChars MapKeyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text);

inline KeyChars MapKeyPress(const QKeyEvent& event) {
  return MapKeyPress(event.key(), event.modifiers(), event.text());
}

// The characters of text that arrives in one piece from an input method.
std::string CommitStringCodes(const QString& text);

}  // namespace payout::platform::qt

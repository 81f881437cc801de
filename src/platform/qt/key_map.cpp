/*
 * Turns one Qt key press into the route and 8-bit codes a key-press handler gets. It checks fixed
 * keys first, then Alt as an accelerator, then editing keys with their Ctrl forms, then other Ctrl
 * combinations, and last the event's text as UTF-8 bytes.
 */
#include "platform/qt/key_map.h"

#include "platform/key_codes.h"

namespace payout::platform::qt {
namespace {

KeyChars Characters(std::string codes) { return {KeyRoute::kCharacters, std::move(codes)}; }

KeyChars Character(std::uint8_t code) {
  return Characters(std::string(1, static_cast<char>(code)));
}

bool IsControlCode(char16_t c) { return c < 0x20 || c == 0x7f; }

}  // namespace

KeyChars MapKeyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  switch (key) {
    // Focus moves and keys that the box handles although X11 gives them a control-code text.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return {};
    default:
      break;
  }
  // Alt comes before Ctrl. An Alt press that would make text, by its text or a printable ASCII
  // key, goes to the accelerator route with no codes; any other Alt press makes nothing.
  if (modifiers & Qt::AltModifier) {
    const bool makes_text = !text.isEmpty() || (key >= 0x20 && key <= 0x7e);
    return makes_text ? KeyChars{KeyRoute::kAccelerator, {}} : KeyChars{};
  }
  switch (key) {
    case Qt::Key_Backspace:
      return Character(ctrl ? kCtrlBackspaceCode : kBackspaceCode);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Character(ctrl ? kCtrlEnterCode : kEnterCode);
    case Qt::Key_Escape:
      return Character(kEscapeCode);
    default:
      break;
  }
  if (ctrl) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return Character(CtrlLetterCode(key - Qt::Key_A));
    if (key == Qt::Key_BracketLeft) return Character(kCtrlBracketLeftCode);
    if (key == Qt::Key_Backslash) return Character(kCtrlBackslashCode);
    if (key == Qt::Key_BracketRight) return Character(kCtrlBracketRightCode);
    if (key == Qt::Key_Space) return Character(0x20);
    return {};
  }
  if (text.isEmpty()) return {};
  // A text holding any control code makes no character at all, so none of those bytes are passed
  // on.
  for (const QChar c : text)
    if (IsControlCode(c.unicode())) return {};
  return Characters(text.toUtf8().toStdString());
}

std::string CommitStringCodes(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace payout::platform::qt

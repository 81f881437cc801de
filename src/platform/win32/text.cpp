/*
 * Converts between the UTF-8 box texts and the UTF-16 the system controls hold, each conversion
 * asking the system for the length first and then filling a buffer of exactly that size.
 */
#include "platform/win32/text.h"

namespace payout::platform::win32 {

std::wstring Widen(std::string_view utf8) {
  // Empty input returns at once, since a zero size would make the length query fail.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra slot for the terminating null GetWindowTextW writes; the resize drops it, and a
  // failed call returning 0 leaves an empty string.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Narrow(text);
}

std::optional<std::uint8_t> AnsiKeyCode(wchar_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  char bytes[4] = {};
  BOOL lossy = FALSE;
  // No best fit: a character the code page lacks must not turn into a look-alike (a digit, say).
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &character, 1, bytes,
                                         sizeof bytes, nullptr, &lossy);
  // For a double-byte character only the lead byte is kept.
  if (length <= 0 || lossy) return std::nullopt;
  return static_cast<std::uint8_t>(bytes[0]);
}

}  // namespace payout::platform::win32

#include "platform/win32/key_map.h"

#include <windows.h>

namespace payout::platform::win32 {

std::optional<std::uint8_t> AnsiKeyCode(wchar_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  char bytes[4] = {};
  BOOL lossy = FALSE;
  // No best fit: a character the code page lacks must not turn into a look-alike (a digit, say).
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &character, 1, bytes,
                                         sizeof bytes, nullptr, &lossy);
  if (length <= 0 || lossy) return std::nullopt;
  return static_cast<std::uint8_t>(bytes[0]);
}

}  // namespace payout::platform::win32

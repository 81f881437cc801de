// Box texts are UTF-8 on Windows too, as on Linux: the commands' byte rules (sorting, the
// full stop of the error box) read the same bytes on both. The system's controls hold UTF-16.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace payout::platform::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The whole text of a window, as UTF-8.
std::string WindowText(HWND window);

// The 8-bit code the key filter sees for a typed UTF-16 character: its code in the user's ANSI
// code page (the first byte of a double-byte character). nullopt when the code page has no such
// character; ASCII is unchanged.
//   L'7' -> 0x37; L'\r' -> 13; in code page 1252 L'é' -> 0xE9; L'赔' there -> nullopt.
std::optional<std::uint8_t> AnsiKeyCode(wchar_t character);

}  // namespace payout::platform::win32

// What a typed character makes for a key-press handler: the 8-bit code the original platform
// would have delivered for it, or no character at all.
#pragma once

#include <cstdint>
#include <optional>

namespace payout::platform::win32 {

// The 8-bit code the key filter sees for a typed UTF-16 character: its code in the user's ANSI
// code page (the first byte of a double-byte character). nullopt when the code page has no such
// character; ASCII is unchanged.
//   L'7' -> 0x37; L'\r' -> 13; in code page 1252 L'é' -> 0xE9; L'赔' there -> nullopt.
std::optional<std::uint8_t> AnsiKeyCode(wchar_t character);

}  // namespace payout::platform::win32

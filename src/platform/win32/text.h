// Box texts are UTF-8 on Windows too, as on Linux: the commands' byte rules (sorting, the
// full stop of the error box) read the same bytes on both. The system's controls hold UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace payout::platform::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The whole text of a window, as UTF-8.
std::string WindowText(HWND window);

}  // namespace payout::platform::win32

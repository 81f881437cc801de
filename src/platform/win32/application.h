// The application object on Win32: the hidden window of class TApplication that owns the main
// window, the message loop, and the catch around every message.
#pragma once

#include <windows.h>

#include "platform/current_exception.h"

namespace payout::platform::win32 {

inline constexpr wchar_t kApplicationClass[] = L"TApplication";

// The hidden application window; nullptr before RunApplication has made it.
HWND ApplicationWindow() noexcept;

}  // namespace payout::platform::win32

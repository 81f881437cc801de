// The application object on Win32: the hidden window of class TApplication that owns the main
// window, the message loop, and the catch around every message.
#pragma once

#include <windows.h>

#include "platform/current_exception.h"

namespace payout::platform::win32 {

inline constexpr wchar_t kApplicationClass[] = L"TApplication";

// The hidden application window; nullptr before RunApplication has made it.
HWND ApplicationWindow() noexcept;

// The messages that end the program, as both of its windows answer them: closing asks nothing
// and saves nothing, at log-off the program agrees, and either way the loop ends with 0.
// Returns true and sets `result` for such a message.
bool AnswerEndingMessage(UINT message, WPARAM w, LRESULT& result) noexcept;

// Runs `handler`, showing any error that leaves it: no C++ exception may unwind through the
// system's frames that call our window procedures.
template <class Handler>
auto Guarded(Handler&& handler, decltype(handler()) fallback) noexcept -> decltype(handler()) {
  try {
    return handler();
  } catch (...) {
    ShowCurrentException();
    return fallback;
  }
}

}  // namespace payout::platform::win32

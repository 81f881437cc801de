// The end of the program on Windows: closing the window and the end of the user's session, as
// both of the program's windows answer them.
#pragma once

#include <windows.h>

namespace payout::platform::win32 {

// Closing asks nothing and saves nothing, at log-off the program agrees, and either way the
// message loop ends with 0. Returns true and sets `result` for such a message.
bool AnswerEndingMessage(UINT message, WPARAM w, LRESULT& result) noexcept;

}  // namespace payout::platform::win32

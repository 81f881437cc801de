/*
 * Answers closing and session-end messages so a window procedure can leave every other message to
 * its own handling.
 */
#include "platform/win32/session_end.h"

namespace payout::platform::win32 {

bool AnswerEndingMessage(UINT message, WPARAM w, LRESULT& result) noexcept {
  switch (message) {
    case WM_CLOSE:
      PostQuitMessage(0);
      result = 0;
      return true;
    case WM_QUERYENDSESSION:
      result = TRUE;
      return true;
    case WM_ENDSESSION:
      // A zero w means the session end was cancelled, so the program keeps running.
      if (w) PostQuitMessage(0);
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace payout::platform::win32

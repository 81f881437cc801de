// The default display of an error that escaped a handler, shared by every backend.
#pragma once

#include <exception>

#include "errors/errors.h"
#include "platform/application.h"

namespace payout::platform {

// Shows the exception in flight with ShowErrorBox. Call only inside a catch block.
inline void ShowCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& error) {
      ShowErrorBox(error.Message());
    } catch (const std::exception& error) {
      ShowErrorBox(error.what());
    } catch (...) {
      ShowErrorBox("Unknown exception");
    }
  } catch (...) {
    // Showing failed too (out of memory, say): nothing left to report it with.
  }
}

// Runs `handler`, showing any error that leaves it. Our code is entered from the toolkit's own
// frames (Qt's signal and event code, the system's calls of a window procedure), which no C++
// exception may unwind through, so handlers are guarded where the toolkit calls them.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowCurrentException();
  }
}

// The same for a handler whose result the toolkit wants: `fallback` when an error left it.
//   Guarded([] { return 1; }, 0) -> 1; Guarded([]() -> int { throw EZeroDivide(); }, 0) -> 0.
template <class Handler, class Result>
Result Guarded(Handler&& handler, Result fallback) noexcept {
  try {
    return handler();
  } catch (...) {
    ShowCurrentException();
    return fallback;
  }
}

}  // namespace payout::platform

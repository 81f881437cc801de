// The default display of an error that escaped a handler, shared by every backend.
#pragma once

#include <exception>

#include "calc/errors.h"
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

}  // namespace payout::platform

// Error kinds of the platform layer itself.
#pragma once

#include "errors/errors.h"

namespace payout::platform {

// A focus move to a control that cannot take the focus.
class EInvalidOperation : public Exception {
 public:
  EInvalidOperation() : Exception("Cannot focus a disabled or invisible window") {}
  const char* ClassName() const noexcept override { return "EInvalidOperation"; }
};

// The window system refused to give us a window.
class EOSError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EOSError"; }
};

}  // namespace payout::platform

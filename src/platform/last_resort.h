// The report of an error that escapes start-up, when the message loop is not there to show it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace payout::platform {

inline constexpr std::string_view kLastResortCaption = "Application Error";

// "Exception %s in module %s at %p.\r\n%s%s\r\n": the error's kind, the program's file name,
// the code address as 16 upper-case hex digits, the message, and "." when the message is not
// empty and does not end in one.
//   ("EOSError", "payout-rate", 0x4012ab, "No display") ->
//   "Exception EOSError in module payout-rate at 00000000004012AB.\r\nNo display.\r\n"
std::string LastResortText(std::string_view kind, std::string_view module, const void* address,
                           std::string_view message);

// The kind and message of the exception in flight, as the report names them: our error kinds
// by their class name, other exceptions by their demangled type, anything else as "Exception".
// Call only inside a catch block.
struct ErrorInFlight {
  std::string kind;
  std::string message;
};
ErrorInFlight CurrentErrorForReport();

// A box captioned "Application Error" when the backend can still show one; else the caption and
// the text on stderr.
void ShowLastResort(const std::string& text);

// The caption and the text on stderr.
void PrintLastResort(const std::string& text);

// Runs `run` and returns what it returns. An error that leaves it is reported instead, with
// ShowLastResort, as raised in `module` at `address` (the backend's RunApplication), and gives 1.
// Inline, so that it is built into the backend that defines ShowLastResort.
inline int RunOrReport(std::string_view module, const void* address,
                       const std::function<int()>& run) {
  try {
    return run();
  } catch (...) {
    const ErrorInFlight error = CurrentErrorForReport();
    ShowLastResort(LastResortText(error.kind, module, address, error.message));
    return 1;
  }
}

}  // namespace payout::platform

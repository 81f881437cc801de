// The text the error box shows for an error's message.
#pragma once

#include <string>
#include <string_view>

namespace payout {

// The message, with "." appended when it is not empty and its last character sorts after "."
// byte-wise without sign. In UTF-8 every byte of a character beyond ASCII is above 0x2E, so the
// first byte of the last character decides as its last byte does.
//   "... value" -> "... value."; "done." -> "done."; "x)" -> "x)"; "" -> "".
std::string ErrorBoxText(std::string_view message);

}  // namespace payout

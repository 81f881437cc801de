// The error box on the page: a modal <dialog id="ErrorBox">.
#pragma once

namespace payout::platform::web {

// While it is open the rest of the page takes no input.
bool ErrorBoxIsOpen();

}  // namespace payout::platform::web

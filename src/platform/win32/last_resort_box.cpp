#include <windows.h>

#include "platform/last_resort.h"
#include "platform/win32/text.h"

namespace payout::platform {

// A GUI program has no console to print to: the box is the only report there is.
void ShowLastResort(const std::string& text) {
  MessageBoxW(nullptr, win32::Widen(text).c_str(), win32::Widen(kLastResortCaption).c_str(),
              MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

}  // namespace payout::platform

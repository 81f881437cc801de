#include <windows.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/win32/application.h"
#include "platform/win32/text.h"

namespace payout::platform {
namespace win32 {
namespace {

struct DisabledWindows {
  std::vector<HWND> windows;
};

BOOL CALLBACK DisableOne(HWND window, LPARAM l) {
  if (IsWindowVisible(window) && IsWindowEnabled(window)) {
    reinterpret_cast<DisabledWindows*>(l)->windows.push_back(window);
    EnableWindow(window, FALSE);
  }
  return TRUE;
}

// The steps of the error box on Win32 (see platform/error_box.h).
struct Host {
  static void CancelMouseCapture() {
    if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  }

  // The hidden application window holds the title.
  static std::string Title() {
    HWND application = ApplicationWindow();
    return application ? WindowText(application) : "";
  }

  static HWND ActiveWindow() { return GetActiveWindow(); }
  static HWND FocusedControl() { return GetFocus(); }

  static void ShowModal(const std::string& caption, const std::string& text) {
    // The program's windows take no input while the box is open; the box's owner, the hidden
    // application window, is disabled by the box itself.
    DisabledWindows disabled;
    EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&disabled));
    MessageBoxW(ApplicationWindow(), Widen(text).c_str(), Widen(caption).c_str(),
                MB_OK | MB_ICONHAND);
    for (HWND window : disabled.windows) EnableWindow(window, TRUE);
  }

  static void Activate(HWND window) {
    if (window && IsWindow(window)) SetActiveWindow(window);
  }
  static void Refocus(HWND control) {
    if (control && IsWindow(control)) ::SetFocus(control);
  }
};

}  // namespace
}  // namespace win32

void ShowErrorBox(std::string_view message) { ShowErrorBoxOn<win32::Host>(message); }

}  // namespace payout::platform

#include "platform/win32/application.h"

#include <string>

#include "errors/errors.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/last_resort.h"
#include "platform/win32/controls.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/session_end.h"
#include "platform/win32/text.h"
#include "user_locale/user_locale.h"

namespace payout::platform {
namespace win32 {
namespace {

HWND g_application_window = nullptr;
Form* g_main_form = nullptr;

std::string ModuleName() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  const auto slash = name.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? name : name.substr(slash + 1));
}

bool IsIntlAnnouncement(LPARAM l) {
  const auto* area = reinterpret_cast<const wchar_t*>(l);
  return area && lstrcmpiW(area, L"intl") == 0;
}

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SETTINGCHANGE:
      // The user changed the number format: later commands use the new separator.
      if (IsIntlAnnouncement(l)) SetNumberFormat(ReadLocaleNumberFormat());
      return 0;
    default:
      if (LRESULT result; AnswerEndingMessage(message, w, result)) return result;
      return DefWindowProcW(window, message, w, l);
  }
}

HICON LoadProgramIcon(int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

class Application {
 public:
  explicit Application(const std::string& title) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    big_icon_ = LoadProgramIcon(GetSystemMetrics(SM_CXICON));
    small_icon_ = LoadProgramIcon(GetSystemMetrics(SM_CXSMICON));
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &ApplicationProc;
    window_class.hInstance = instance;
    window_class.hIcon = big_icon_;
    window_class.hIconSm = small_icon_;
    window_class.lpszClassName = kApplicationClass;
    if (!RegisterClassExW(&window_class)) throw EOSError("Cannot register the application window");
    Form::RegisterClass(instance, big_icon_, small_icon_);
    // Hidden and of no size: it owns the main window and holds the title that error boxes
    // carry as their caption.
    g_application_window =
        CreateWindowExW(0, kApplicationClass, Widen(title).c_str(),
                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                        0, 0, nullptr, nullptr, instance, nullptr);
    if (!g_application_window) throw EOSError("Cannot create the application window");
  }

  ~Application() {
    if (g_application_window) DestroyWindow(g_application_window);
    g_application_window = nullptr;
  }

  int Run(Form& main_form) {
    g_main_form = &main_form;
    // The first ShowWindow of a process may be replaced by the launcher's show state; the
    // application window takes that one, and the main window gets its state from the rule.
    ShowWindow(g_application_window, SW_HIDE);
    main_form.Show(StartupShowCommand());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      Guarded([&] {
        if (!main_form.DialogKey(message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
      });
    }
    g_main_form = nullptr;
    return 0;
  }

 private:
  // Maximised (3) opens maximised; minimised and not active (7) starts on the task bar only;
  // any other state shows the window normally.
  static int StartupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return SW_SHOWNORMAL;
    if (startup.wShowWindow == SW_SHOWMAXIMIZED) return SW_SHOWMAXIMIZED;
    if (startup.wShowWindow == SW_SHOWMINNOACTIVE) return SW_SHOWMINNOACTIVE;
    return SW_SHOWNORMAL;
  }

  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
};

}  // namespace

HWND ApplicationWindow() noexcept { return g_application_window; }

}  // namespace win32

int RunApplication(const char* /*program_path*/, const std::string& title,
                   const std::function<std::unique_ptr<MainForm>()>& create_main_form) {
  using namespace win32;
  return RunOrReport(ModuleName(), reinterpret_cast<const void*>(&RunApplication), [&] {
    Application application(title);
    std::unique_ptr<MainForm> main_form = create_main_form();
    return application.Run(dynamic_cast<win32::Form&>(main_form->Window()));
  });
}

}  // namespace payout::platform

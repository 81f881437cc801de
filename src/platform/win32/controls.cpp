/*
 * Builds the Win32 window and its STATIC, EDIT and BUTTON child windows, sized by a LayoutScale
 * fitted to the screen's density, and routes their messages. A control's object is found from its
 * window handle through a window property that AddToCycle sets; Edit replaces its window procedure
 * to run the key-press handler on WM_CHAR. The application's message loop asks DialogKey first,
 * which moves the focus over the tab cycle and clicks buttons on Enter. WindowProc binds the Form
 * object to its window from WM_NCCREATE until WM_NCDESTROY. RegisterClass must have run before a
 * Form is made, since the constructor creates a window of that class.
 */
#include "platform/win32/controls.h"

#include <algorithm>

#include "platform/centring.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/win32/application.h"
#include "platform/win32/key_map.h"
#include "platform/win32/session_end.h"
#include "platform/win32/text.h"

namespace payout::platform::win32 {
namespace {

// The window property that holds each control's object pointer; a handle without it gives nullptr
// in FromHandle.
constexpr wchar_t kObjectProperty[] = L"PayoutControl";

COLORREF ToColorRef(Color color) { return RGB(color.red, color.green, color.blue); }

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The density the layout is fitted to. Without a manifest that declares the program aware of
// densities, Windows reports 96 and scales the whole window itself.
int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

HFONT MakeFont(const FontDesc& desc, int height) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     static_cast<DWORD>(desc.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(desc.face).c_str());
}

// The height of "0" in `font`.
int TextHeightIn(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, L"0", 1, &size);
  // The old font goes back into the DC before it is released, since the caller deletes `font`
  // right after.
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size.cy;
}

[[noreturn]] void ThrowLastError() {
  // Read first, before any other call can overwrite the thread's last error.
  const DWORD code = GetLastError();
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, which is why it is freed with LocalFree.
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = buffer ? Narrow(buffer) : std::string();
  if (buffer) LocalFree(buffer);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  if (message.empty()) message = "A call to an OS function failed";
  throw EOSError("System Error.  Code: " + std::to_string(code) + ".\r\n" + message);
}

// No sizing border and no maximise box. The constructor passes the same styles to
// AdjustWindowRectEx, so the two must stay equal.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;

// The high bit is the key's state as of the message being handled, not as of this moment.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// ---- controls ----

ControlWindow* ControlWindow::FromHandle(HWND handle) noexcept {
  return handle ? static_cast<ControlWindow*>(GetPropW(handle, kObjectProperty)) : nullptr;
}

bool ControlWindow::CanTakeFocus() const {
  // Tests the control's own WS_VISIBLE bit, so a hidden parent does not make it fail.
  return IsWindowEnabled(handle_) && (GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE);
}

void ControlWindow::FocusHere() {
  // SelectNext only reaches this for a control that passed CanTakeFocus; other callers get
  // EInvalidOperation.
  if (!CanTakeFocus()) throw EInvalidOperation();
  ::SetFocus(handle_);
  // The system's edit box selects on Tab in a dialog only; ours does on every move.
  if (dynamic_cast<Edit*>(this)) SendMessageW(handle_, EM_SETSEL, 0, -1);
}

Edit::Edit(Form& form, HWND handle) : ControlWindow(form, handle) {
  // The system's procedure is kept so that OnMessage can pass messages on. Subclass finds the
  // object only once AddToCycle has set the property.
  system_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Edit::Subclass)));
}

std::string Edit::Text() const { return WindowText(Handle()); }

void Edit::SetText(std::string_view text) { SetWindowTextW(Handle(), Widen(text).c_str()); }

LRESULT CALLBACK Edit::Subclass(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* edit = dynamic_cast<Edit*>(FromHandle(window));
  if (!edit) return DefWindowProcW(window, message, w, l);
  return Guarded([&] { return edit->OnMessage(message, w, l); }, LRESULT{0});
}

LRESULT Edit::OnMessage(UINT message, WPARAM w, LPARAM l) {
  if (message == WM_CHAR && on_key_press_) {
    // The handler sees the character as the user's code page has it; one the code page lacks
    // is dropped, as the filter would drop any code above 127.
    const auto code = AnsiKeyCode(static_cast<wchar_t>(w));
    // An empty result swallows the message: the edit box never sees the character.
    if (!code) return 0;
    std::uint8_t key = *code;
    on_key_press_(this, key);
    // A handler that sets the key to 0 drops the character.
    if (key == 0) return 0;
    // A key the handler changed goes on as that byte of the code page.
    if (key != *code) {
      wchar_t changed = 0;
      const char byte = static_cast<char>(key);
      MultiByteToWideChar(CP_ACP, 0, &byte, 1, &changed, 1);
      w = changed;
    }
  }
  // Every other message, and each character left unchanged, goes to the system's edit procedure as
  // it came.
  return CallWindowProcW(system_proc_, Handle(), message, w, l);
}

void Button::Click() {
  if (on_click_) on_click_(this);
}

// ---- the window ----

void Form::RegisterClass(HINSTANCE instance, HICON big_icon, HICON small_icon) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Form::WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = big_icon;
  window_class.hIconSm = small_icon;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = kFormClass;
  if (!RegisterClassExW(&window_class)) ThrowLastError();
}

Form::Form(const FormLayout& layout, HWND application_window)
    : scale_(layout.stored, ScreenPixelsPerInch(), [&layout](int font_height) {
        // Each trial height makes a font, measures "0" in it and deletes it again.
        HFONT font = MakeFont(layout.font, font_height);
        const int height = TextHeightIn(font);
        DeleteObject(font);
        return height;
      }) {
  // Handed to every control by WM_SETFONT and deleted in the destructor.
  font_ = MakeFont(layout.font, scale_.FontHeight());
  if (layout.color == kBtnFace) {
    // A system brush must not be deleted; own_background_ records whether the destructor frees the
    // brush.
    background_ = GetSysColorBrush(COLOR_BTNFACE);
  } else {
    background_ = CreateSolidBrush(ToColorRef(layout.color));
    own_background_ = true;
  }
  // The scaled client size grown to the outer size for these styles, so the client area is exactly
  // the scaled layout.
  RECT outer{0, 0, scale_.Scale(layout.client_size.width), scale_.Scale(layout.client_size.height)};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  handle_ =
      CreateWindowExW(kFormExStyle, kFormClass, Widen(layout.caption).c_str(), kFormStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                      outer.bottom - outer.top, application_window, nullptr, Instance(), this);
  if (!handle_) ThrowLastError();
}

Form::~Form() {
  // The windows go first, so no control is still using a brush or the font when they are deleted
  // below.
  if (handle_) DestroyWindow(handle_);
  for (auto& control : controls_) {
    if (auto* label = dynamic_cast<Label*>(control.get()); label && label->brush)
      DeleteObject(label->brush);
  }
  if (font_) DeleteObject(font_);
  if (own_background_) DeleteObject(background_);
}

HWND Form::AddControl(const wchar_t* window_class, DWORD style, DWORD ex_style,
                      const ControlLayout& layout, int height) {
  const Rect place = scale_.Scale(layout.place);
  if (!layout.enabled) style |= WS_DISABLED;
  // A height below 0 means the layout's own scaled height; each control gets the next id.
  HWND control = CreateWindowExW(
      ex_style, window_class, Widen(layout.text ? layout.text : "").c_str(),
      WS_CHILD | WS_VISIBLE | style, place.left, place.top, place.width,
      height >= 0 ? height : place.height, handle_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(next_id_++)), Instance(), nullptr);
  if (!control) ThrowLastError();
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

void Form::AddToCycle(ControlWindow& control, int tab_order) {
  // Every control gets the property, labels too, so WM_CTLCOLORSTATIC can find a label's brush.
  SetPropW(control.Handle(), kObjectProperty, &control);
  if (tab_order != kNoTabStop) cycle_.Add(&control, tab_order);
}

platform::Label& Form::AddLabel(const ControlLayout& layout) {
  // Cut off at its edges, never wrapped; "&" is a character like any other.
  HWND handle = AddControl(L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, layout, -1);
  auto label = std::make_unique<Label>(*this, handle);
  // Owned by the label and deleted in ~Form.
  if (layout.color) label->brush = CreateSolidBrush(ToColorRef(*layout.color));
  Label& result = *label;
  controls_.push_back(std::move(label));
  AddToCycle(result, kNoTabStop);
  return result;
}

platform::Edit& Form::AddEdit(const ControlLayout& layout) {
  // The height by the layout rule, from the font's cell height as the rule has it: at the stored
  // density the stored 13, which "MS Sans Serif" at -11 has on Windows (wine's face is smaller).
  HWND handle = AddControl(L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, layout,
                           scale_.EditHeight());
  auto edit = std::make_unique<Edit>(*this, handle);
  Edit& result = *edit;
  controls_.push_back(std::move(edit));
  AddToCycle(result, layout.tab_order);
  return result;
}

platform::Button& Form::AddButton(const ControlLayout& layout) {
  // BS_NOTIFY: the focus notifications, by which the focused button is drawn as the default.
  HWND handle = AddControl(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, layout, -1);
  auto button = std::make_unique<Button>(*this, handle);
  Button& result = *button;
  controls_.push_back(std::move(button));
  AddToCycle(result, layout.tab_order);
  return result;
}

void Form::Show(int show_command) {
  RECT outer{};
  GetWindowRect(handle_, &outer);
  // Centred on the virtual screen, the rectangle over all monitors; SWP_NOSIZE keeps the size made
  // in the constructor.
  const Point at =
      DesktopCentre({GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)},
                    {outer.right - outer.left, outer.bottom - outer.top});
  SetWindowPos(handle_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(handle_, show_command);
  // Bringing a window that starts minimised and inactive to the foreground would activate it.
  if (show_command != SW_SHOWMINNOACTIVE) SetForegroundWindow(handle_);
}

void Form::SelectNext(ControlWindow* current, Direction direction) {
  // nullptr when no control in the cycle can take the focus; the focus then stays where it is.
  ControlWindow* next = cycle_.Next(
      current, direction, [](const ControlWindow& control) { return control.CanTakeFocus(); });
  if (next) next->FocusHere();
}

bool Form::DialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  // Keys for other windows go on to TranslateMessage and DispatchMessageW.
  if (message.hwnd != handle_ && GetAncestor(message.hwnd, GA_ROOT) != handle_) return false;
  ControlWindow* focused = ControlWindow::FromHandle(GetFocus());
  const bool on_button = dynamic_cast<Button*>(focused) != nullptr;
  switch (message.wParam) {
    case VK_TAB:
      // Ctrl+Tab and Alt+Tab are left to the normal dispatch.
      if (KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return false;
      SelectNext(focused, KeyDown(VK_SHIFT) ? Direction::kBackward : Direction::kForward);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // In an edit box the arrows move the caret, so they only move the focus from a button.
      if (!on_button) return false;
      SelectNext(focused, message.wParam == VK_RIGHT || message.wParam == VK_DOWN
                              ? Direction::kForward
                              : Direction::kBackward);
      return true;
    case VK_RETURN:
      // In an edit box Enter is dispatched, so its character reaches the key-press handler.
      if (!on_button) return false;
      // Only a press that starts on the button: the release of the Enter that walked here
      // is a key-up and never comes this way.
      if (!KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU))
        static_cast<Button*>(focused)->Click();
      // Handled even with a modifier held, so Shift+Enter on a button does nothing at all.
      return true;
    default:
      return false;
  }
}

void Form::FocusOnActivation() {
  // The first activation gives the focus to the first control in the cycle, with AutoSelect
  // through FocusHere.
  if (!first_focus_done_) {
    first_focus_done_ = true;
    SelectNext(nullptr, Direction::kForward);
  } else if (saved_focus_ && IsWindowEnabled(saved_focus_)) {
    // The same control again, so no AutoSelect: text and selection stay as they were.
    ::SetFocus(saved_focus_);
  }
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    // Until this first message the user data is 0 and messages go to DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->handle_ = window;
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, w, l);
  if (message == WM_NCDESTROY) {
    // Cleared so that later messages are no longer routed to the object and ~Form does not destroy
    // the window again.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->handle_ = nullptr;
    return DefWindowProcW(window, message, w, l);
  }
  return Guarded([&] { return form->OnMessage(message, w, l); }, LRESULT{0});
}

LRESULT Form::OnMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(handle_, &client);
      FillRect(reinterpret_cast<HDC>(w), &client, background_);
      // Non-zero tells the system the background is erased.
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      auto* label = dynamic_cast<Label*>(ControlWindow::FromHandle(reinterpret_cast<HWND>(l)));
      if (!label) break;  // a disabled edit box: the system's colours
      HDC dc = reinterpret_cast<HDC>(w);
      HBRUSH brush = label->brush ? label->brush : background_;
      LOGBRUSH fill{};
      // The brush's own colour behind the text, so the text cell matches the filled area.
      GetObjectW(brush, sizeof fill, &fill);
      SetBkColor(dc, fill.lbColor);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(brush);
    }
    case WM_COMMAND: {
      auto* button = dynamic_cast<Button*>(ControlWindow::FromHandle(reinterpret_cast<HWND>(l)));
      if (!button) break;
      switch (HIWORD(w)) {
        case BN_CLICKED:
          button->Click();
          return 0;
        case BN_SETFOCUS:
          // The default-button look follows the focus; BS_NOTIFY stays in the style so the
          // notifications keep coming, and TRUE redraws.
          SendMessageW(button->Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_NOTIFY, TRUE);
          return 0;
        case BN_KILLFOCUS:
          SendMessageW(button->Handle(), BM_SETSTYLE, BS_PUSHBUTTON | BS_NOTIFY, TRUE);
          return 0;
        default:
          return 0;
      }
    }
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) {
        // Only one of this form's controls is remembered for the next activation.
        if (ControlWindow* focused = ControlWindow::FromHandle(GetFocus());
            focused && &focused->Owner() == this)
          saved_focus_ = focused->Handle();
        return 0;
      }
      // Minimised, the window takes its focus when it is restored (WM_SIZE).
      if (!HIWORD(w)) FocusOnActivation();
      return 0;
    case WM_SIZE:
      // On restore from the task bar, while active and without one of our controls focused, the
      // focus is set as on activation.
      if ((w == SIZE_RESTORED || w == SIZE_MAXIMIZED) && GetActiveWindow() == handle_) {
        const ControlWindow* focused = ControlWindow::FromHandle(GetFocus());
        if (!focused || &focused->Owner() != this) FocusOnActivation();
      }
      break;
    default:
      if (LRESULT result; AnswerEndingMessage(message, w, result)) return result;
      break;
  }
  return DefWindowProcW(handle_, message, w, l);
}

}  // namespace payout::platform::win32

namespace payout::platform {

std::unique_ptr<Form> CreateForm(const FormLayout& layout) {
  // Owned by the hidden application window, which Application makes before create_main_form runs.
  return std::make_unique<win32::Form>(layout, win32::ApplicationWindow());
}

}  // namespace payout::platform

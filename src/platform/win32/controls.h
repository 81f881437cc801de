// The window and its three kinds of control on plain Win32: the system's EDIT, BUTTON and
// STATIC controls on a top-level window of class TForm1. What the system does not do by itself
// for a window that is no dialog (the focus cycle by TabOrder, AutoSelect on keyboard focus,
// Enter on a button, the key filter) is done here.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/focus_cycle.h"
#include "platform/form.h"
#include "platform/layout_scaling.h"
#include "platform/tab_cycle.h"

namespace payout::platform::win32 {

inline constexpr wchar_t kFormClass[] = L"TForm1";

// Each control's window carries its object; its control ID is 100 + its creation index.
inline constexpr int kFirstControlId = 100;

class Form;

// What every control of ours shares: its system window and its form.
class ControlWindow {
 public:
  ControlWindow(Form& form, HWND handle) : form_(form), handle_(handle) {}
  virtual ~ControlWindow() = default;

  HWND Handle() const noexcept { return handle_; }
  Form& Owner() const noexcept { return form_; }
  // Shown as far as its window is concerned, and enabled.
  bool CanTakeFocus() const;
  // The focus here at once; an edit box selects its whole text (AutoSelect).
  void FocusHere();

  // The object of one of our controls' windows; nullptr for any other window.
  static ControlWindow* FromHandle(HWND handle) noexcept;

 private:
  Form& form_;
  HWND handle_;
};

class Label final : public platform::Label, public ControlWindow {
 public:
  using ControlWindow::ControlWindow;
  HBRUSH brush = nullptr;  // its colour; nullptr: the window's
};

class Edit final : public platform::Edit, public ControlWindow {
 public:
  Edit(Form& form, HWND handle);
  bool CanFocus() const override { return CanTakeFocus(); }
  void SetFocus() override { FocusHere(); }
  std::string Text() const override;
  void SetText(std::string_view text) override;
  void SetOnKeyPress(KeyPressHandler handler) override { on_key_press_ = std::move(handler); }

 private:
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);

  WNDPROC system_proc_ = nullptr;
  KeyPressHandler on_key_press_;
};

class Button final : public platform::Button, public ControlWindow {
 public:
  using ControlWindow::ControlWindow;
  bool CanFocus() const override { return CanTakeFocus(); }
  void SetFocus() override { FocusHere(); }
  void SetOnClick(ClickHandler handler) override { on_click_ = std::move(handler); }
  void Click();

 private:
  ClickHandler on_click_;
};

class Form final : public platform::Form {
 public:
  // Owned by `application_window`, hidden until Show().
  Form(const FormLayout& layout, HWND application_window);
  ~Form() override;

  platform::Label& AddLabel(const ControlLayout& layout) override;
  platform::Edit& AddEdit(const ControlLayout& layout) override;
  platform::Button& AddButton(const ControlLayout& layout) override;

  HWND Handle() const noexcept { return handle_; }

  // Centred on the virtual desktop by its outer size, then shown in the start-up show state.
  void Show(int show_command);

  // Keys the window takes before the focused control: Tab and Shift+Tab move over the cycle;
  // on a button the arrows move and Enter clicks. True when `message` was taken.
  bool DialogKey(const MSG& message);

  // From `current` (nullptr: from outside the cycle) to the next control that can take it.
  void SelectNext(ControlWindow* current, Direction direction);

  // The control that had the focus when the window was last active.
  HWND SavedFocus() const noexcept { return saved_focus_; }

  static void RegisterClass(HINSTANCE instance, HICON big_icon, HICON small_icon);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
  // The first focus of the cycle the first time, then the control that had the focus.
  void FocusOnActivation();
  HWND AddControl(const wchar_t* window_class, DWORD style, DWORD ex_style,
                  const ControlLayout& layout, int height);
  void AddToCycle(ControlWindow& control, int tab_order);

  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH background_ = nullptr;
  bool own_background_ = false;
  LayoutScale scale_;
  int next_id_ = kFirstControlId;
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  TabCycle<ControlWindow> cycle_;
  HWND saved_focus_ = nullptr;
  bool first_focus_done_ = false;
};

}  // namespace payout::platform::win32

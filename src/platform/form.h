// The window and its three kinds of control, as the window's own code sees them. Each toolkit
// backend implements these with the keyboard and focus behaviour of the framework the layout was
// made for; TForm1 is written against this interface alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/layout_scaling.h"
#include "platform/types.h"

namespace payout::platform {

// Anything that raises an event; handlers receive it as their sender.
class Control {
 public:
  virtual ~Control() = default;

  // Visible as far as its window is concerned, and enabled.
  virtual bool CanFocus() const = 0;
  // Moves the focus here at once; an edit box selects its whole text (AutoSelect).
  // Throws EInvalidOperation when the control cannot take the focus.
  virtual void SetFocus() = 0;
};

// Static text: opaque, of fixed size, cut off at its edges, never focused.
class Label : public Control {
 public:
  bool CanFocus() const override { return false; }
  // Always throws EInvalidOperation.
  void SetFocus() override;
};

// Single-line edit box holding a box text (a byte string, UTF-8 in every backend).
class Edit : public Control {
 public:
  // Sees every character typed into the box, as its 8-bit code by reference, before the box
  // does; setting it to 0 swallows the character. Keys held with Alt never reach it. The code
  // is what the backend's system would deliver: under Qt and in the browser each UTF-8 byte of
  // the character, one call each (the browser's from the key pressed or the text typed); under
  // Win32 its byte in the user's ANSI code page.
  using KeyPressHandler = std::function<void(Control* sender, std::uint8_t& key)>;

  virtual std::string Text() const = 0;
  // Replaces the whole content at once, for a disabled box too.
  virtual void SetText(std::string_view text) = 0;
  virtual void SetOnKeyPress(KeyPressHandler handler) = 0;
};

// Push button: clicked by the mouse, by Space, and by Enter pressed while it has the focus with
// none of Shift, Ctrl and Alt; the arrow keys move the focus over the window's cycle.
class Button : public Control {
 public:
  using ClickHandler = std::function<void(Control* sender)>;
  virtual void SetOnClick(ClickHandler handler) = 0;
};

inline constexpr int kNoTabStop = -1;

// One control of a layout, with its place and size as stored.
struct ControlLayout {
  const char* name;
  Rect place;
  const char* text;  // caption or initial text, UTF-8
  bool enabled = true;
  int tab_order = kNoTabStop;
  const char* accessible_name = nullptr;      // for the boxes; others are named by their text
  std::optional<Color> color = std::nullopt;  // a label's own colour; else the window's
};

// The window as stored: for one density, with one font for all its controls.
struct FormLayout {
  const char* name;
  const char* caption;  // UTF-8
  Size client_size;
  FontDesc font;
  StoredDensity stored;
  Color color;
};

// A fixed-size top-level window with minimise and close buttons, centred on the desktop at its
// first showing, with the first control of its focus cycle focused. Its layout is fitted to the
// screen's density when it is made. It owns its controls.
class Form {
 public:
  virtual ~Form() = default;

  // Each control at its stored place, fitted to the screen; an edit box takes its height from
  // the window font instead of the stored one. Controls are made in call order.
  virtual Label& AddLabel(const ControlLayout& layout) = 0;
  virtual Edit& AddEdit(const ControlLayout& layout) = 0;
  virtual Button& AddButton(const ControlLayout& layout) = 0;

  // The compute command ended at its test of `box` and changed nothing. A home with room for
  // it marks the box and says what it wants until the next edit; the desktop windows stay
  // silent, as the framework's window did.
  virtual void ShowRefusedBox(Edit& /*box*/) {}
};

// Made by the backend the program is linked with.
std::unique_ptr<Form> CreateForm(const FormLayout& layout);

// What the application runs: a window that owns one Form.
class MainForm {
 public:
  virtual ~MainForm() = default;
  virtual Form& Window() = 0;
};

}  // namespace payout::platform

// The window and its three kinds of control on the browser's DOM: a panel holding <input>,
// <button> and static text elements, each with the control's name as its id. What the browser
// does not do the way the layout's framework did (the focus cycle by TabOrder, AutoSelect on
// keyboard focus, Enter on a button, the key filter on typed characters) is done here.
#pragma once

#include <emscripten/val.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/focus_cycle.h"
#include "platform/form.h"
#include "platform/layout_scaling.h"
#include "platform/tab_cycle.h"

namespace payout::platform::web {

class Form;

// A JavaScript string from UTF-8: embind's std::string is UTF-8, a plain char pointer Latin-1.
inline emscripten::val Utf8(std::string_view text) { return emscripten::val(std::string(text)); }

// What every control of ours shares: its element, its stored place and its form.
class ControlElement {
 public:
  ControlElement(Form& form, emscripten::val element, const ControlLayout& layout, int index);
  virtual ~ControlElement() = default;

  emscripten::val& Element() noexcept { return element_; }
  const emscripten::val& Element() const noexcept { return element_; }
  const std::string& Name() const noexcept { return name_; }
  const Rect& StoredPlace() const noexcept { return stored_place_; }
  Form& Owner() const noexcept { return form_; }
  int Index() const noexcept { return index_; }

  // Shown and enabled.
  bool CanTakeFocus() const;
  // The focus here at once; an edit box selects its whole text (AutoSelect).
  void FocusHere();

  // One DOM event on this control (see the listeners in controls.cpp).
  virtual void OnEvent(const std::string& type, emscripten::val& event);

 private:
  Form& form_;
  emscripten::val element_;
  std::string name_;
  Rect stored_place_;
  int index_;
};

class Label final : public platform::Label, public ControlElement {
 public:
  using ControlElement::ControlElement;
};

class Edit final : public platform::Edit, public ControlElement {
 public:
  using ControlElement::ControlElement;
  bool CanFocus() const override { return CanTakeFocus(); }
  void SetFocus() override { FocusHere(); }
  std::string Text() const override;
  void SetText(std::string_view text) override;
  void SetOnKeyPress(KeyPressHandler handler) override;

  void OnEvent(const std::string& type, emscripten::val& event) override;

 private:
  void OnKeyDown(emscripten::val& event);
  void OnBeforeInput(emscripten::val& event);
  // Each code through the handler, reading the box as the codes before it left it; what the
  // handler lets through is put in at the selection. False when the box's own editing is to
  // take `codes` as they are, which is when the handler let every code through unchanged and
  // `native` says the browser would put them in itself.
  bool TypeCodes(const std::string& codes, bool native);
  void InsertAtSelection(const std::string& text);

  KeyPressHandler on_key_press_;
};

class Button final : public platform::Button, public ControlElement {
 public:
  using ControlElement::ControlElement;
  bool CanFocus() const override { return CanTakeFocus(); }
  void SetFocus() override { FocusHere(); }
  void SetOnClick(ClickHandler handler) override { on_click_ = std::move(handler); }
  void Click();

  void OnEvent(const std::string& type, emscripten::val& event) override;

 private:
  ClickHandler on_click_;
};

class Form final : public platform::Form {
 public:
  // Binds to the page's panel of the layout's name, which is inert until Show(); throws
  // std::runtime_error when the page lacks it.
  explicit Form(const FormLayout& layout);
  ~Form() override;

  platform::Label& AddLabel(const ControlLayout& layout) override;
  platform::Edit& AddEdit(const ControlLayout& layout) override;
  platform::Button& AddButton(const ControlLayout& layout) override;
  // The box marked invalid and the line under the panel saying what it wants, until the next
  // edit in any box.
  void ShowRefusedBox(platform::Edit& box) override;
  // Takes the mark and the line away again: an edit in any box.
  void ClearRefusal();

  // Shown, fitted to the page, with the first focus of the cycle.
  void Show();
  // Fits the layout to the viewport again: on a touch screen it fills the room it has, up to a
  // comfortable size; on a desktop it keeps the stored size at the screen's density.
  void Fit();

  // From `current` (nullptr: from outside the cycle) to the next control that can take it.
  void SelectNext(ControlElement* current, Direction direction);
  // The control whose element has the focus; nullptr when none of ours has it.
  ControlElement* FocusedControl() const;
  ControlElement* ControlAt(int index) const;

  // A keydown anywhere in the page: Tab and Shift+Tab move over the cycle. A click on the panel
  // and an edit in one of its boxes come here too.
  void OnPageKeyDown(emscripten::val& event);

 private:
  template <class ControlT>
  ControlT& Add(const ControlLayout& layout, const char* types);
  void Place(ControlElement& control) const;

  FormLayout layout_;
  emscripten::val panel_;
  std::unique_ptr<LayoutScale> scale_;      // in pixels of the screen
  std::unique_ptr<LayoutScale> css_scale_;  // the same in CSS pixels
  double css_per_pixel_ = 1;                // CSS pixels per pixel of the fitted layout
  std::vector<std::unique_ptr<ControlElement>> controls_;
  TabCycle<ControlElement> cycle_;
};

// The form whose events the page dispatches to; one per page.
Form* CurrentForm() noexcept;

}  // namespace payout::platform::web

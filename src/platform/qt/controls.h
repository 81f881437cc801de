// The window and its three kinds of control on Qt Widgets, with the keyboard and focus behaviour
// of the framework the layout was made for (Qt's own defaults differ: see each class).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/focus_cycle.h"
#include "platform/form.h"
#include "platform/layout_scaling.h"
#include "platform/tab_cycle.h"

namespace payout::platform::qt {

// Whether `control` can take the focus: shown as far as its window is concerned, and enabled.
bool CanFocus(const QWidget& control);

// Moves the focus to `control` at once; an edit box selects its whole text (AutoSelect).
// Throws EInvalidOperation when the control cannot take the focus.
void FocusControl(QWidget& control, Qt::FocusReason reason = Qt::OtherFocusReason);

// Static text: opaque, of fixed size, cut off at its edges, never focused.
class Label final : public QLabel, public platform::Label {
 public:
  explicit Label(QWidget* parent);
};

// Single-line edit box. The handler of OnKeyPress sees every character typed into the box, as an
// 8-bit code by reference, before the box does; setting it to 0 swallows the character.
// Unlike QLineEdit, the box selects its text on any keyboard or programmatic focus, not only on
// Tab, and never inserts text for a key held with Alt.
class Edit final : public QLineEdit, public platform::Edit {
 public:
  explicit Edit(QWidget* parent);

  bool CanFocus() const override { return qt::CanFocus(*this); }
  void SetFocus() override { FocusControl(*this); }
  // The box text is the UTF-8 of what the box shows.
  std::string Text() const override { return text().toUtf8().toStdString(); }
  void SetText(std::string_view text) override;
  void SetOnKeyPress(KeyPressHandler handler) override { on_key_press_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  // Each code through the handler; what passes is edited into the box as typing would.
  void TypeCharacters(const std::string& codes);

  KeyPressHandler on_key_press_;
};

// Push button. Clicked by the mouse, by Space, and by Enter with none of Shift, Ctrl and Alt;
// the arrow keys move the focus over the window's cycle. While it has the focus it is drawn as
// the default button. Qt's QPushButton takes Enter only in dialogs and moves with arrows
// differently.
class Button final : public QPushButton, public platform::Button {
 public:
  explicit Button(QWidget* parent);

  bool CanFocus() const override { return qt::CanFocus(*this); }
  void SetFocus() override { FocusControl(*this); }
  void SetOnClick(ClickHandler handler) override { on_click_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ClickHandler on_click_;
};

// A fixed-size top-level window with minimise and close buttons, centred on the desktop at its
// first showing, with the first control of its focus cycle focused. Its layout is stored for one
// screen density and fitted to the primary screen's logical density when the form is made; Qt's
// own scaling is off (see Application), so a pixel here is a pixel of the screen.
class Form final : public QWidget, public platform::Form {
 public:
  explicit Form(const FormLayout& layout);

  platform::Label& AddLabel(const ControlLayout& layout) override;
  platform::Edit& AddEdit(const ControlLayout& layout) override;
  platform::Button& AddButton(const ControlLayout& layout) override;

  // Puts `control` at its stored place and size, fitted to the screen. An edit box takes its
  // height from the window font instead of the stored one.
  void PlaceControl(QWidget& control, const Rect& stored) const;

  // Puts `control` into the focus cycle at `tab_order` (lower first).
  void SetTabOrder(QWidget& control, int tab_order);
  // The cycle's controls in tab order.
  std::vector<QWidget*> TabOrderList() const;

  // Moves the focus from `current` (nullptr: from outside the cycle) to the next control of
  // the cycle in `direction` that can take it. Every control in the cycle has a tab stop, so
  // Tab and the arrow keys search alike.
  void SelectNext(QWidget* current, Direction direction);

 protected:
  bool focusNextPrevChild(bool next) override;
  void setVisible(bool visible) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Centre();
  // Centres the window again for its outer size, once, as soon as the frame is known.
  void CentreWithFrame();
  // The settings every kind of control takes from its row.
  void Configure(QWidget& control, const ControlLayout& layout);

  LayoutScale scale_;
  TabCycle<QWidget> cycle_;
  bool shown_once_ = false;
  bool drawn_once_ = false;
  bool centred_with_frame_ = false;
};

}  // namespace payout::platform::qt

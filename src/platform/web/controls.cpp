#include "platform/web/controls.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <cmath>
#include <cstdio>

#include "platform/centring.h"
#include "platform/current_exception.h"
#include "platform/errors.h"
#include "platform/key_codes.h"
#include "platform/web/error_box.h"
#include "platform/web/key_map.h"

using emscripten::val;

namespace payout::platform::web {
namespace {

// Targets of events that belong to no one control.
constexpr int kPage = -1;
constexpr int kViewport = -2;

// Narrower than this (CSS pixels), the page is on a phone: the layout fills the width.
constexpr double kPhoneWidth = 600;
// Phones zoom in on a box whose text is smaller than this when it takes the focus.
constexpr double kLeastPhoneFontSize = 16;

Form* g_form = nullptr;

// Each listener hands its event to DispatchEvent with the control's index.
// clang-format off
EM_JS(void, payout_listen, (const char* id, int index, const char* types), {
  const element = document.getElementById(UTF8ToString(id));
  for (const type of UTF8ToString(types).split(" "))
    element.addEventListener(type, (event) => Module.dispatchEvent(index, event));
});
// clang-format on

// One control made whole in one call: its element in the panel, with its id, class, text,
// state, accessible name and colour, and the listeners for `types`. Returns nothing: the
// control finds its element by its id.
// clang-format off
EM_JS(void, payout_make_control, (const char* panel_id, const char* tag, const char* id,
                                  const char* class_name, const char* text, int enabled,
                                  const char* accessible_name, const char* color, int index,
                                  const char* types), {
  const element = document.createElement(UTF8ToString(tag));
  element.id = UTF8ToString(id);
  element.className = UTF8ToString(class_name);
  if (element.tagName === "INPUT") {
    element.type = "text";
    element.autocomplete = "off";
    element.spellcheck = false;
    element.setAttribute("autocapitalize", "off");
    element.value = UTF8ToString(text);
  } else {
    if (element.tagName === "BUTTON") element.type = "button";
    element.textContent = UTF8ToString(text);
  }
  if (element.tagName !== "DIV") element.disabled = !enabled;
  if (accessible_name) element.setAttribute("aria-label", UTF8ToString(accessible_name));
  if (color) element.style.backgroundColor = UTF8ToString(color);
  for (const type of UTF8ToString(types).split(" "))
    element.addEventListener(type, (event) => Module.dispatchEvent(index, event));
  document.getElementById(UTF8ToString(panel_id)).appendChild(element);
});
// clang-format on

// An element's place and size in CSS pixels.
// clang-format off
EM_JS(void, payout_place, (const char* id, double left, double top, double width, double height), {
  const style = document.getElementById(UTF8ToString(id)).style;
  style.left = left + "px";
  style.top = top + "px";
  style.width = width + "px";
  style.height = height + "px";
});
// clang-format on

// clang-format off
EM_JS(void, payout_listen_page, (int page, int viewport), {
  document.addEventListener("keydown", (event) => Module.dispatchEvent(page, event));
  window.addEventListener("resize", (event) => Module.dispatchEvent(viewport, event));
});
// clang-format on

// The height of a line of text in the panel's font at `font_height` pixels: the font's ascent
// and descent, as the system measures a font's character cell.
// clang-format off
EM_JS(int, payout_text_height, (int font_height), {
  const panel = document.getElementById("Form1");
  const family = panel ? getComputedStyle(panel).fontFamily : "sans-serif";
  if (!Module.measureCanvas) Module.measureCanvas = document.createElement("canvas");
  const context = Module.measureCanvas.getContext("2d");
  context.font = font_height + "px " + family;
  const metrics = context.measureText("0");
  return Math.round(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent);
});
// clang-format on

std::string Px(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3fpx", value);
  return text;
}

val Document() { return val::global("document"); }

std::string Hex(Color color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
  return text;
}

void DispatchEvent(int index, val event) {
  Guarded([&] {
    Form* form = CurrentForm();
    if (!form) return;
    const std::string type = event["type"].as<std::string>();
    if (index == kPage) {
      form->OnPageKeyDown(event);
    } else if (index == kViewport) {
      form->Fit();
    } else if (ControlElement* control = form->ControlAt(index)) {
      control->OnEvent(type, event);
    }
  });
}

EMSCRIPTEN_BINDINGS(payout_controls) { emscripten::function("dispatchEvent", &DispatchEvent); }

}  // namespace

Form* CurrentForm() noexcept { return g_form; }

// ---- Controls ----

ControlElement::ControlElement(Form& form, val element, const ControlLayout& layout, int index)
    : form_(form),
      element_(std::move(element)),
      name_(layout.name),
      stored_place_(layout.place),
      index_(index) {}

bool ControlElement::CanTakeFocus() const {
  return !element_["disabled"].as<bool>() && !element_["parentElement"]["hidden"].as<bool>();
}

void ControlElement::FocusHere() {
  if (!CanTakeFocus()) throw EInvalidOperation();
  element_.call<void>("focus");
  if (element_["tagName"].as<std::string>() == "INPUT") element_.call<void>("select");
}

void ControlElement::OnEvent(const std::string& type, val& event) {
  // A click on static text leaves the focus where it is.
  if (type == "mousedown") event.call<void>("preventDefault");
}

std::string Edit::Text() const { return Element()["value"].as<std::string>(); }

void Edit::SetText(std::string_view text) {
  Element().set("value", Utf8(text));
  // Shown from its first character, as a box whose text is set shows it.
  Element().set("scrollLeft", 0);
}

void Edit::SetOnKeyPress(KeyPressHandler handler) {
  on_key_press_ = std::move(handler);
  if (!on_key_press_) return;
  // The phone's keyboard for numbers, and an Enter key that says it moves on.
  Element().call<void>("setAttribute", val("inputmode"), val("decimal"));
  Element().call<void>("setAttribute", val("enterkeyhint"), val("next"));
}

void Edit::OnEvent(const std::string& type, val& event) {
  if (type == "keydown") OnKeyDown(event);
  if (type == "beforeinput") OnBeforeInput(event);
}

void Edit::OnKeyDown(val& event) {
  if (!on_key_press_) return;
  const std::string key = event["key"].as<std::string>();
  const KeyChars chars = MapKeyDown({key, event["ctrlKey"].as<bool>(), event["altKey"].as<bool>(),
                                     event["metaKey"].as<bool>(), event["isComposing"].as<bool>()});
  if (chars.route != KeyRoute::kCharacters) return;
  // Backspace let through is the box's own; every other code is done here or not at all.
  const bool native = chars.codes.size() == 1 && chars.codes[0] == kBackspaceCode;
  if (TypeCodes(chars.codes, native)) event.call<void>("preventDefault");
}

void Edit::OnBeforeInput(val& event) {
  // Only typed text is filtered: pasted, dropped or composed text enters as it is.
  if (!on_key_press_ || event["inputType"].as<std::string>() != "insertText") return;
  if (event["data"].isNull()) return;
  const std::string data = event["data"].as<std::string>();
  const std::string codes = InputCodes(data);
  if (codes.empty()) {
    event.call<void>("preventDefault");
    return;
  }
  if (TypeCodes(codes, true)) event.call<void>("preventDefault");
}

bool Edit::TypeCodes(const std::string& codes, bool native) {
  // One character whose codes all pass unchanged goes in as the browser puts it in, with its
  // undo step; otherwise each character is put in here, after the handler has seen it.
  bool one_character = true;
  for (std::size_t i = 1; i < codes.size(); ++i)
    if ((static_cast<std::uint8_t>(codes[i]) & 0xC0) != 0x80) one_character = false;

  std::string passed;
  bool unchanged = true;
  std::string pending;
  const auto flush = [&] {
    if (!pending.empty()) InsertAtSelection(pending);
    pending.clear();
  };
  for (const char code : codes) {
    const auto byte = static_cast<std::uint8_t>(code);
    // The handler reads the box: everything typed before this character must be in it.
    if (!one_character && (byte & 0xC0) != 0x80) flush();
    std::uint8_t key = byte;
    try {
      on_key_press_(this, key);
    } catch (...) {
      flush();
      throw;
    }
    if (key != byte) unchanged = false;
    if (key == 0) continue;
    if (one_character) {
      passed.push_back(static_cast<char>(key));
      continue;
    }
    if (key == kBackspaceCode || IsIgnoredControlCode(key)) {
      flush();
    } else {
      pending.push_back(static_cast<char>(key));
    }
  }
  if (!one_character) {
    flush();
    return true;
  }
  if (native && unchanged) return false;
  // A single code let through but changed, or a control code the box does nothing with.
  if (passed.size() == 1 && static_cast<std::uint8_t>(passed[0]) == kBackspaceCode) {
    const int start = Element()["selectionStart"].as<int>();
    const int end = Element()["selectionEnd"].as<int>();
    if (start != end)
      InsertAtSelection("");
    else if (start > 0)
      Element().call<void>("setRangeText", val(""), val(start - 1), val(start), val("end"));
  } else if (!passed.empty() && !IsIgnoredControlCode(static_cast<std::uint8_t>(passed[0]))) {
    InsertAtSelection(passed);
  }
  return true;
}

void Edit::InsertAtSelection(const std::string& text) {
  Element().call<void>("setRangeText", Utf8(text), Element()["selectionStart"],
                       Element()["selectionEnd"], val("end"));
}

void Button::Click() {
  if (on_click_) on_click_(this);
}

void Button::OnEvent(const std::string& type, val& event) {
  if (type == "click") {
    Click();
  } else if (type == "focus") {
    // The button with the focus is drawn as the window's active button.
    Element()["classList"].call<void>("add", val("active-button"));
  } else if (type == "blur") {
    Element()["classList"].call<void>("remove", val("active-button"));
  } else if (type == "keydown") {
    const std::string key = event["key"].as<std::string>();
    const bool shift = event["shiftKey"].as<bool>();
    const bool ctrl = event["ctrlKey"].as<bool>();
    const bool alt = event["altKey"].as<bool>();
    if (key == "Enter") {
      // Only a press counts, and only without a modifier; the browser's own click on Enter
      // would not ask.
      event.call<void>("preventDefault");
      if (!shift && !ctrl && !alt) Click();
    } else if (!alt && (key == "ArrowLeft" || key == "ArrowUp" || key == "ArrowRight" ||
                        key == "ArrowDown")) {
      event.call<void>("preventDefault");
      const bool forward = key == "ArrowRight" || key == "ArrowDown";
      Owner().SelectNext(this, forward ? Direction::kForward : Direction::kBackward);
    }
  }
}

// ---- The form ----

Form::Form(const FormLayout& layout) : layout_(layout), panel_(val::null()) {
  val document = Document();
  val app = document.call<val>("getElementById", val("app"));
  if (app.isNull()) app = document["body"];
  panel_ = document.call<val>("createElement", val("div"));
  panel_.set("id", Utf8(layout.name));
  panel_.set("className", val("form"));
  panel_.set("hidden", true);
  panel_.call<void>("setAttribute", val("role"), val("application"));
  panel_.call<void>("setAttribute", val("aria-label"), Utf8(layout.caption));
  panel_["style"].set("backgroundColor", val(Hex(layout.color)));
  app.call<void>("appendChild", panel_);
  g_form = this;
  payout_listen(layout.name, kPage, "mousedown");
}

Form::~Form() {
  if (g_form == this) g_form = nullptr;
  panel_.call<void>("remove");
}

template <class ControlT>
ControlT& Form::Add(const char* tag, const char* class_name, const ControlLayout& layout,
                    const char* types) {
  const int index = static_cast<int>(controls_.size());
  const std::string color = layout.color ? Hex(*layout.color) : std::string();
  payout_make_control(layout_.name, tag, layout.name, class_name, layout.text ? layout.text : "",
                      layout.enabled, layout.accessible_name,
                      layout.color ? color.c_str() : nullptr, index, types);
  val element = Document().call<val>("getElementById", val(layout.name));
  auto control = std::make_unique<ControlT>(*this, element, layout, index);
  ControlT& result = *control;
  controls_.push_back(std::move(control));
  if (layout.tab_order != kNoTabStop) cycle_.Add(&result, layout.tab_order);
  Place(result);
  return result;
}

platform::Label& Form::AddLabel(const ControlLayout& layout) {
  return Add<Label>("div", "label", layout, "mousedown");
}

platform::Edit& Form::AddEdit(const ControlLayout& layout) {
  return Add<Edit>("input", "edit", layout, "keydown beforeinput");
}

platform::Button& Form::AddButton(const ControlLayout& layout) {
  return Add<Button>("button", "button", layout, "click keydown focus blur");
}

void Form::Show() {
  payout_listen_page(kPage, kViewport);
  panel_.set("hidden", false);
  Fit();
  SelectNext(nullptr, Direction::kForward);
}

void Form::Fit() {
  val window = val::global("window");
  const double width = window["innerWidth"].as<double>();
  const double height = window["innerHeight"].as<double>();
  const double ratio = std::max(window["devicePixelRatio"].as<double>(), 0.25);
  const bool phone = width < kPhoneWidth;
  // In pixels of the screen: the density is the browser's 96 CSS pixels per inch times its
  // pixels per CSS pixel; on a phone, the density at which the client area fills the width.
  const double stretch = phone ? width / layout_.client_size.width : 1.0;
  const int pixels_per_inch = static_cast<int>(std::lround(96 * ratio * stretch));
  scale_ = std::make_unique<LayoutScale>(layout_.stored, pixels_per_inch, [](int font_height) {
    return payout_text_height(font_height);
  });
  const int client_width = scale_->Scale(layout_.client_size.width);
  const int client_height = scale_->Scale(layout_.client_size.height);
  css_per_pixel_ = phone ? width / client_width : 1.0 / ratio;

  double font_size = scale_->FontHeight() * css_per_pixel_;
  if (phone) font_size = std::max(font_size, kLeastPhoneFontSize);
  panel_["style"].set("fontSize", Px(font_size));
  // Centred in the page as the window is on the desktop; a phone's panel fills the width.
  const Point at =
      phone ? Point{0, 0}
            : DesktopCentre({static_cast<int>(width), static_cast<int>(height)},
                            {static_cast<int>(std::lround(client_width * css_per_pixel_)),
                             static_cast<int>(std::lround(client_height * css_per_pixel_))});
  payout_place(layout_.name, at.x, at.y, client_width * css_per_pixel_,
               client_height * css_per_pixel_);
  for (const auto& control : controls_) Place(*control);
}

void Form::Place(ControlElement& control) const {
  if (!scale_) return;
  const Rect place = scale_->Scale(control.StoredPlace());
  const bool edit = dynamic_cast<const Edit*>(&control) != nullptr;
  const int height = edit ? scale_->EditHeight() : place.height;
  payout_place(control.Name().c_str(), place.left * css_per_pixel_, place.top * css_per_pixel_,
               place.width * css_per_pixel_, height * css_per_pixel_);
}

void Form::SelectNext(ControlElement* current, Direction direction) {
  ControlElement* next = cycle_.Next(
      current, direction, [](const ControlElement& control) { return control.CanTakeFocus(); });
  if (next) next->FocusHere();
}

ControlElement* Form::FocusedControl() const {
  val active = Document()["activeElement"];
  for (const auto& control : controls_)
    if (control->Element().strictlyEquals(active)) return control.get();
  return nullptr;
}

ControlElement* Form::ControlAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= controls_.size()) return nullptr;
  return controls_[static_cast<std::size_t>(index)].get();
}

void Form::OnPageKeyDown(val& event) {
  if (event["type"].as<std::string>() == "mousedown") {
    // A click on the panel's background leaves the focus where it is.
    if (event["target"].strictlyEquals(panel_)) event.call<void>("preventDefault");
    return;
  }
  if (event["key"].as<std::string>() != "Tab" || event["ctrlKey"].as<bool>() ||
      event["altKey"].as<bool>() || event["metaKey"].as<bool>() || ErrorBoxIsOpen())
    return;
  ControlElement* current = FocusedControl();
  // Focus on another part of the page (a link) moves as the browser moves it.
  val active = Document()["activeElement"];
  if (!current && !active.isNull() && !active.strictlyEquals(Document()["body"])) return;
  event.call<void>("preventDefault");
  SelectNext(current, event["shiftKey"].as<bool>() ? Direction::kBackward : Direction::kForward);
}

}  // namespace payout::platform::web

namespace payout::platform {

std::unique_ptr<Form> CreateForm(const FormLayout& layout) {
  return std::make_unique<web::Form>(layout);
}

}  // namespace payout::platform

#include "platform/web/controls.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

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

// Narrower than this (CSS pixels), or with a finger for a pointer, the page is on a phone or a
// tablet: the layout fills the screen, up to a comfortable size.
constexpr double kPhoneWidth = 600;
constexpr double kMostStretch = 2.5;
// Phones zoom in on a box whose text is smaller than this when it takes the focus; below it a
// tablet's text is too small to read at arm's length.
constexpr double kLeastTouchFontSize = 16;
// Room under the panel for its status line, and around it on a touch screen.
constexpr double kStatusGap = 6;
constexpr double kTouchMargin = 8;

// What a refused compute says under the panel, after the box's name.
constexpr const char* kRefusedText = "：请输入大于 0 的赔率";

Form* g_form = nullptr;

// Each listener hands its event to DispatchEvent with the control's index.
// clang-format off
EM_JS(void, payout_listen, (const char* id, int index, const char* types), {
  const element = document.getElementById(UTF8ToString(id));
  for (const type of UTF8ToString(types).split(" "))
    element.addEventListener(type, (event) => Module.dispatchEvent(index, event));
});
// clang-format on

// One control of the page's panel bound in one call: the listeners for `types` on the element
// of id `id`, which the page's HTML holds (written from the same layout at build time). False
// when the page lacks it.
// clang-format off
EM_JS(int, payout_bind_control, (const char* id, int index, const char* types), {
  const element = document.getElementById(UTF8ToString(id));
  if (!element) return 0;
  for (const type of UTF8ToString(types).split(" "))
    element.addEventListener(type, (event) => Module.dispatchEvent(index, event));
  return 1;
});
// clang-format on

// The page as the layout is fitted to it: the viewport in CSS pixels, its screen pixels per
// CSS pixel, whether the pointer is a finger, and the height of the page's own line of links.
// clang-format off
EM_JS(void, payout_read_viewport, (double* out), {
  const links = document.querySelector(".links");
  HEAPF64[out >> 3] = innerWidth;
  HEAPF64[(out >> 3) + 1] = innerHeight;
  HEAPF64[(out >> 3) + 2] = devicePixelRatio || 1;
  HEAPF64[(out >> 3) + 3] = matchMedia("(pointer: coarse)").matches ? 1 : 0;
  HEAPF64[(out >> 3) + 4] = links ? links.offsetHeight : 0;
});
// clang-format on

// The line under the panel: its place, and its text (empty: nothing to say).
// clang-format off
EM_JS(void, payout_place_status, (double left, double top, double width, double font_size), {
  const line = document.getElementById("FormStatus");
  if (!line) return;
  line.style.left = left + "px";
  line.style.top = top + "px";
  line.style.width = width + "px";
  line.style.fontSize = font_size + "px";
});
// clang-format on

// clang-format off
EM_JS(void, payout_set_status, (const char* text, const char* refused_id), {
  const line = document.getElementById("FormStatus");
  if (line) line.textContent = UTF8ToString(text);
  for (const box of document.querySelectorAll("#Form1 [aria-invalid]")) {
    box.removeAttribute("aria-invalid");
    box.removeAttribute("aria-describedby");
  }
  if (refused_id) {
    const box = document.getElementById(UTF8ToString(refused_id));
    box.setAttribute("aria-invalid", "true");
    box.setAttribute("aria-describedby", "FormStatus");
  }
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
  // A result box is read-only and aria-disabled rather than disabled, so that its text can be
  // selected and copied; it stays out of the focus cycle all the same.
  return !element_["disabled"].as<bool>() &&
         element_.call<val>("getAttribute", val("aria-disabled")).isNull() &&
         !element_["parentElement"]["inert"].as<bool>();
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

// The page's HTML already asks for the phone's keyboard for numbers (page_controls.cpp).
void Edit::SetOnKeyPress(KeyPressHandler handler) { on_key_press_ = std::move(handler); }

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
    Owner().ClearRefusal();
  } else if (!passed.empty() && !IsIgnoredControlCode(static_cast<std::uint8_t>(passed[0]))) {
    InsertAtSelection(passed);
  }
  return true;
}

void Edit::InsertAtSelection(const std::string& text) {
  Element().call<void>("setRangeText", Utf8(text), Element()["selectionStart"],
                       Element()["selectionEnd"], val("end"));
  // An edit the box's own editing would have announced with an input event.
  Owner().ClearRefusal();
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

Form::Form(const FormLayout& layout)
    : layout_(layout), panel_(Document().call<val>("getElementById", val(layout.name))) {
  if (panel_.isNull()) throw std::runtime_error(std::string("the page has no #") + layout.name);
  g_form = this;
  payout_listen(layout.name, kPage, "mousedown input");
}

Form::~Form() {
  if (g_form == this) g_form = nullptr;
}

template <class ControlT>
ControlT& Form::Add(const ControlLayout& layout, const char* types) {
  const int index = static_cast<int>(controls_.size());
  if (!payout_bind_control(layout.name, index, types))
    throw std::runtime_error(std::string("the page has no #") + layout.name);
  val element = Document().call<val>("getElementById", val(layout.name));
  auto control = std::make_unique<ControlT>(*this, element, layout, index);
  ControlT& result = *control;
  controls_.push_back(std::move(control));
  if (layout.tab_order != kNoTabStop) cycle_.Add(&result, layout.tab_order);
  Place(result);
  return result;
}

platform::Label& Form::AddLabel(const ControlLayout& layout) {
  return Add<Label>(layout, "mousedown");
}

platform::Edit& Form::AddEdit(const ControlLayout& layout) {
  Edit& edit = Add<Edit>(layout, "keydown beforeinput");
  // The page holds the stored text; the initial target shows in the visitor's separator.
  if (layout.text && edit.Text() != layout.text) edit.SetText(layout.text);
  return edit;
}

platform::Button& Form::AddButton(const ControlLayout& layout) {
  return Add<Button>(layout, "click keydown focus blur");
}

void Form::Show() {
  payout_listen_page(kPage, kViewport);
  Fit();
  panel_.call<void>("removeAttribute", val("inert"));
  panel_.call<void>("removeAttribute", val("aria-busy"));
  panel_["classList"].call<void>("remove", val("loading"));
  payout_set_status("", nullptr);
  SelectNext(nullptr, Direction::kForward);
}

void Form::ShowRefusedBox(platform::Edit& box) {
  auto& control = dynamic_cast<Edit&>(box);
  const std::string name =
      control.Element().call<val>("getAttribute", val("aria-label")).as<std::string>();
  payout_set_status((name + kRefusedText).c_str(), control.Name().c_str());
}

void Form::ClearRefusal() {
  if (panel_.call<val>("querySelector", val("[aria-invalid]")).isNull()) return;
  payout_set_status("", nullptr);
}

void Form::Fit() {
  double viewport[5];
  payout_read_viewport(viewport);
  const double width = viewport[0];
  const double height = viewport[1];
  const double ratio = std::max(viewport[2], 0.25);
  const bool touch = width < kPhoneWidth || viewport[3] != 0;
  const double status_height = 1.5 * kLeastTouchFontSize + kStatusGap;
  const TextHeightOf text_height = [](int font_height) { return payout_text_height(font_height); };

  // On a desktop the client area keeps its stored size at the screen's density. On a touch
  // screen it fills the room above the links and the status line, keeping its proportions, up
  // to a comfortable size; at least as large as its text needs.
  const double margin = width < kPhoneWidth ? 0 : kTouchMargin;
  const double room_width = width - 2 * margin;
  const double room_height = height - viewport[4] - status_height - margin;
  const Size stored = layout_.client_size;
  double stretch = 1;
  if (touch) {
    stretch = std::min({room_width / stored.width, room_height / stored.height, kMostStretch});
    stretch = std::max(stretch, kLeastTouchFontSize / layout_.stored.font_height);
  }
  // In pixels of the screen: 96 CSS pixels per inch times the screen's pixels per CSS pixel.
  scale_ = std::make_unique<LayoutScale>(
      layout_.stored, static_cast<int>(std::lround(96 * ratio * stretch)), text_height);
  // The same in CSS pixels: a box's border does not grow with the screen's density, so at a
  // high density the boxes would be shallower than at 1 without it.
  css_scale_ = std::make_unique<LayoutScale>(
      layout_.stored, static_cast<int>(std::lround(96 * stretch)), text_height);
  const int client_width = scale_->Scale(stored.width);
  const int client_height = scale_->Scale(stored.height);
  css_per_pixel_ = 1.0 / ratio;
  if (touch)
    css_per_pixel_ =
        std::min(stretch * stored.width / client_width, stretch * stored.height / client_height);

  double font_size = scale_->FontHeight() * css_per_pixel_;
  if (touch) font_size = std::max(font_size, kLeastTouchFontSize);
  panel_["style"].set("fontSize", Px(font_size));
  // The page zooms the panel to about this size until the module comes; now it is placed.
  panel_["style"].set("zoom", val(""));
  const double panel_width = client_width * css_per_pixel_;
  const double panel_height = client_height * css_per_pixel_;
  // Centred in the page as the window is on the desktop; on a touch screen centred across the
  // top, above where an on-screen keyboard comes up.
  const Point at = touch ? Point{static_cast<int>(std::max(0.0, (width - panel_width) / 2)),
                                 static_cast<int>(margin)}
                         : DesktopCentre({static_cast<int>(width), static_cast<int>(height)},
                                         {static_cast<int>(std::lround(panel_width)),
                                          static_cast<int>(std::lround(panel_height))});
  payout_place(layout_.name, at.x, at.y, panel_width, panel_height);
  payout_place_status(at.x, at.y + panel_height + kStatusGap, panel_width,
                      touch ? std::max(font_size, kLeastTouchFontSize) : kLeastTouchFontSize);
  for (const auto& control : controls_) Place(*control);
}

void Form::Place(ControlElement& control) const {
  if (!scale_) return;
  const Rect place = scale_->Scale(control.StoredPlace());
  const bool edit = dynamic_cast<const Edit*>(&control) != nullptr;
  const double height =
      std::max((edit ? scale_->EditHeight() : place.height) * css_per_pixel_,
               static_cast<double>(edit ? css_scale_->EditHeight()
                                        : css_scale_->Scale(control.StoredPlace()).height));
  payout_place(control.Name().c_str(), place.left * css_per_pixel_, place.top * css_per_pixel_,
               place.width * css_per_pixel_, height);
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
  if (event["type"].as<std::string>() == "input") {
    ClearRefusal();
    return;
  }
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

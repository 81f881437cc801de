// The platform interface as HTML: run at build time, the window's start-up writes its panel
// and its nineteen controls as the markup of the calculator page, at their stored places,
// inert and marked as loading. The page shows them from its first paint; the module binds to
// them by their ids (controls.cpp) and fits them to the screen.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "numtext/number_format.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/last_resort.h"
#include "platform/layout_scaling.h"

namespace payout::platform {
namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Hex(Color color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
  return text;
}

std::string Style(const Rect& place, int height) {
  char text[96];
  std::snprintf(text, sizeof text, "left:%dpx;top:%dpx;width:%dpx;height:%dpx", place.left,
                place.top, place.width, height);
  return text;
}

// One element's markup, written once its control is complete (an edit learns of its key
// handler after it is made).
struct Element {
  std::string open;  // the start tag's name and attributes, without the closing '>'
  std::string extra;
  std::string content;  // the text of an element with an end tag
  std::string tag;
};

class PageLabel final : public Label {};

class PageEdit final : public Edit {
 public:
  explicit PageEdit(Element& element) : element_(element) {}
  bool CanFocus() const override { return true; }
  void SetFocus() override {}
  std::string Text() const override { return text_; }
  void SetText(std::string_view text) override { text_ = text; }
  void SetOnKeyPress(KeyPressHandler handler) override {
    // The phone's keyboard for numbers, and an Enter key that says it moves on.
    if (handler) element_.extra = R"( inputmode="decimal" enterkeyhint="next")";
  }

 private:
  Element& element_;
  std::string text_;
};

class PageButton final : public Button {
 public:
  bool CanFocus() const override { return true; }
  void SetFocus() override {}
  void SetOnClick(ClickHandler /*handler*/) override {}
};

class PageForm final : public Form {
 public:
  explicit PageForm(const FormLayout& layout)
      : layout_(layout), scale_(layout.stored, layout.stored.pixels_per_inch, [&](int) {
          return layout.stored.text_height;
        }) {}

  Label& AddLabel(const ControlLayout& layout) override {
    Add("div", Open("div", "label", layout, layout.place.height), layout.text);
    labels_.push_back(std::make_unique<PageLabel>());
    return *labels_.back();
  }

  Edit& AddEdit(const ControlLayout& layout) override {
    std::string open = Open("input", "edit", layout, scale_.EditHeight());
    open += R"( type="text" autocomplete="off" spellcheck="false" autocapitalize="off")";
    open += " value=\"" + Escaped(layout.text ? layout.text : "") + '"';
    // A result box: the disabled look and out of the focus cycle, but its text can be
    // selected and copied.
    if (!layout.enabled) open += R"( readonly aria-disabled="true" tabindex="-1")";
    if (layout.accessible_name) open += " aria-label=\"" + Escaped(layout.accessible_name) + '"';
    Element& element = Add("input", open, "");
    edits_.push_back(std::make_unique<PageEdit>(element));
    return *edits_.back();
  }

  Button& AddButton(const ControlLayout& layout) override {
    std::string open = Open("button", "button", layout, layout.place.height);
    open += R"( type="button")";
    Add("button", open, layout.text);
    buttons_.push_back(std::make_unique<PageButton>());
    return *buttons_.back();
  }

  void Write() const {
    std::printf(
        "<div id=\"%s\" class=\"form loading\" role=\"application\" aria-label=\"%s\" "
        "aria-busy=\"true\" inert style=\"background-color:%s;width:%dpx;height:%dpx;"
        "font-size:%dpx\">\n",
        layout_.name, Escaped(layout_.caption).c_str(), Hex(layout_.color).c_str(),
        layout_.client_size.width, layout_.client_size.height, scale_.FontHeight());
    for (const auto& element : elements_) {
      const Element& e = *element;
      if (e.tag == "input")
        std::printf("<%s%s>\n", e.open.c_str(), e.extra.c_str());
      else
        std::printf("<%s%s>%s</%s>\n", e.open.c_str(), e.extra.c_str(), Escaped(e.content).c_str(),
                    e.tag.c_str());
    }
    std::printf("</div>\n");
  }

 private:
  std::string Open(const char* tag, const char* class_name, const ControlLayout& layout,
                   int height) const {
    std::string open = tag;
    open += " id=\"" + std::string(layout.name) + "\" class=\"" + class_name + '"';
    std::string style = Style(scale_.Scale(layout.place), height);
    if (layout.color) style += ";background-color:" + Hex(*layout.color);
    open += " style=\"" + style + '"';
    return open;
  }

  Element& Add(const char* tag, std::string open, const char* content) {
    elements_.push_back(
        std::make_unique<Element>(Element{std::move(open), "", content ? content : "", tag}));
    return *elements_.back();
  }

  FormLayout layout_;
  LayoutScale scale_;
  std::vector<std::unique_ptr<Element>> elements_;
  std::vector<std::unique_ptr<PageLabel>> labels_;
  std::vector<std::unique_ptr<PageEdit>> edits_;
  std::vector<std::unique_ptr<PageButton>> buttons_;
};

PageForm* g_form = nullptr;

}  // namespace

std::unique_ptr<Form> CreateForm(const FormLayout& layout) {
  auto form = std::make_unique<PageForm>(layout);
  g_form = form.get();
  return form;
}

int RunApplication(const char* /*program_path*/, const std::string& /*title*/,
                   const std::function<std::unique_ptr<MainForm>()>& create_main_form) {
  // The texts as the layout stores them; the module shows them in the visitor's separator.
  SetNumberFormat(NumberFormat{'.'});
  const std::unique_ptr<MainForm> form = create_main_form();
  if (!g_form) return 1;
  g_form->Write();
  return 0;
}

void ShowErrorBox(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

void ShowLastResort(const std::string& text) { PrintLastResort(text); }

}  // namespace payout::platform

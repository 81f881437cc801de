/*
 * Builds the payout window from the constant layouts below and binds its controls to the rule
 * commands. The constructor adds the nine labels, then the edits and buttons in accessibility
 * order, and keeps a pointer to each in TForm1. It then hooks the two buttons and the three odds
 * boxes to member handlers. Each click wraps the eight edits in a FormBoxes, through which
 * RunCompute or RunConvert reads and writes the texts.
 */
#include "Unit1.h"

#include <array>
#include <string>
#include <string_view>

#include "numtext/number_format.h"
#include "platform/colors.h"
#include "rules/box_set.h"
#include "rules/commands.h"
#include "rules/odds_key_filter.h"

namespace payout {

const char kApplicationTitle[] = "赔付率工具-ByQuorvel";

namespace {

using platform::ControlLayout;
using platform::kNoTabStop;

// ---- Layout: every text and setting of the window in one place. ----

// Made at 96 pixels per inch with an 11-pixel font (8 points), in which "0" is 13 pixels high.
const platform::FormLayout kForm{
    "Form1",      kApplicationTitle,  {259, 199}, {"MS Sans Serif", -11, platform::kDefaultCharset},
    {96, 13, 11}, platform::kBtnFace,
};

// The controls in creation order, which is also the order of the accessibility tree.
const ControlLayout kLabels[] = {
    {"Label1", {48, 8, 33, 13}, "胜赔"},
    {"Label2", {104, 8, 33, 13}, "平赔"},
    {"Label3", {168, 8, 35, 15}, "负赔"},
    {"Label4", {40, 56, 49, 15}, "赔付率"},
    {"Label5", {40, 88, 49, 17}, "新赔付"},
    {"Label6", {40, 112, 33, 13}, "胜赔"},
    {"Label7", {104, 112, 33, 13}, "平赔"},
    {"Label8", {168, 112, 35, 15}, "负赔"},
    {"Label9",
     {8, 160, 241, 17},
     "先输入第一栏的胜平负计算赔付再转换",
     true,
     kNoTabStop,
     nullptr,
     platform::kTeal},
};
// The number after the flag counts 0 to 9 along creation order; Label9 holds kNoTabStop in that
// same field.
const ControlLayout kEdit1{"Edit1", {40, 24, 46, 21}, "", true, 0, "胜赔"};
const ControlLayout kEdit2{"Edit2", {96, 24, 46, 21}, "", true, 1, "平赔"};
const ControlLayout kEdit3{"Edit3", {160, 24, 46, 21}, "", true, 2, "负赔"};
const ControlLayout kEdit4{"Edit4", {88, 56, 57, 21}, "", false, 3, "赔付率"};
const ControlLayout kButton1{"Button1", {160, 56, 49, 22}, "计算", true, 4};
const ControlLayout kEdit5{"Edit5", {88, 88, 57, 21}, kInitialTargetText, true, 5, "新赔付"};
const ControlLayout kButton2{"Button2", {160, 88, 49, 22}, "转换", true, 6};
const ControlLayout kEdit6{"Edit6", {40, 128, 46, 21}, "", false, 7, "转换后胜赔"};
const ControlLayout kEdit7{"Edit7", {96, 128, 46, 21}, "", false, 8, "转换后平赔"};
const ControlLayout kEdit8{"Edit8", {160, 128, 46, 21}, "", false, 9, "转换后负赔"};

// ---- Binding the rules to the window. ----

// The eight texts are the window's own boxes.
class FormBoxes final : public BoxSet {
 public:
  // The array order makes Box value i read and write Edit(i+1), so Box's values must run from 0 in
  // that same order. With kBoxCount below eight, this initialiser does not compile.
  explicit FormBoxes(TForm1& form)
      : edits_{form.Edit1, form.Edit2, form.Edit3, form.Edit4,
               form.Edit5, form.Edit6, form.Edit7, form.Edit8} {}

  std::string Read(Box box) const override { return edits_[Index(box)]->Text(); }
  platform::Edit& EditOf(Box box) const { return *edits_[Index(box)]; }
  void Write(Box box, std::string_view text) override { edits_[Index(box)]->SetText(text); }

 private:
  static std::size_t Index(Box box) { return static_cast<std::size_t>(box); }
  std::array<platform::Edit*, kBoxCount> edits_;
};

class ControlFocus final : public FocusTarget {
 public:
  explicit ControlFocus(platform::Control& control) : control_(control) {}
  void TakeFocus() override { control_.SetFocus(); }

 private:
  platform::Control& control_;
};

// The three handlers chain their Enter targets from Edit1 to Edit2 to Edit3 to Button1. The box's
// current text and the current number format go along with the key, which the filter may change in
// place.
void FilterBoxKey(std::uint8_t& key, const platform::Edit& box, platform::Control& enter_target) {
  ControlFocus target(enter_target);
  FilterOddsKey(key, box.Text(), target, CurrentNumberFormat());
}

// The layout stores its number with the point; it is shown with the separator the commands
// read, or the initial target would be refused where the separator is the comma.
std::string WithSeparator(std::string text, NumberFormat format) {
  // With a comma separator, "1.5" becomes "1,5"; with a point, the text comes back unchanged.
  for (char& c : text)
    if (c == '.') c = format.decimal_separator;
  return text;
}

}  // namespace

TForm1::TForm1() : window_(platform::CreateForm(kForm)) {
  platform::Label** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5,
                                &Label6, &Label7, &Label8, &Label9};
  // kLabels and labels list the same nine labels in the same order. The labels are added before
  // any edit, keeping creation order as the layout describes.
  for (std::size_t i = 0; i < std::size(kLabels); ++i) *labels[i] = &window_->AddLabel(kLabels[i]);
  Edit1 = &window_->AddEdit(kEdit1);
  Edit2 = &window_->AddEdit(kEdit2);
  Edit3 = &window_->AddEdit(kEdit3);
  Edit4 = &window_->AddEdit(kEdit4);
  Button1 = &window_->AddButton(kButton1);
  // The copy's text points into target_rate, which lives until the constructor ends, past the
  // AddEdit call that reads it.
  const std::string target_rate = WithSeparator(kEdit5.text, CurrentNumberFormat());
  ControlLayout edit5 = kEdit5;
  edit5.text = target_rate.c_str();
  Edit5 = &window_->AddEdit(edit5);
  Button2 = &window_->AddButton(kButton2);
  Edit6 = &window_->AddEdit(kEdit6);
  Edit7 = &window_->AddEdit(kEdit7);
  Edit8 = &window_->AddEdit(kEdit8);

  // The handlers capture this; the controls belong to window_, a member, so they go away with the
  // form.
  Button1->SetOnClick([this](platform::Control* sender) { Button1Click(sender); });
  Button2->SetOnClick([this](platform::Control* sender) { Button2Click(sender); });
  Edit1->SetOnKeyPress(
      [this](platform::Control* sender, std::uint8_t& key) { Edit1KeyPress(sender, key); });
  Edit2->SetOnKeyPress(
      [this](platform::Control* sender, std::uint8_t& key) { Edit2KeyPress(sender, key); });
  Edit3->SetOnKeyPress(
      [this](platform::Control* sender, std::uint8_t& key) { Edit3KeyPress(sender, key); });
}

void TForm1::Button1Click(platform::Control* /*sender*/) {
  FormBoxes boxes(*this);
  // A set outcome names the refused box, and EditOf maps it back to its control for
  // ShowRefusedBox. An empty outcome shows nothing.
  if (const ComputeOutcome refused = RunCompute(boxes))
    window_->ShowRefusedBox(boxes.EditOf(*refused));
}

void TForm1::Button2Click(platform::Control* /*sender*/) {
  FormBoxes boxes(*this);
  RunConvert(boxes);
}

void TForm1::Edit1KeyPress(platform::Control* /*sender*/, std::uint8_t& key) {
  FilterBoxKey(key, *Edit1, *Edit2);
}

void TForm1::Edit2KeyPress(platform::Control* /*sender*/, std::uint8_t& key) {
  FilterBoxKey(key, *Edit2, *Edit3);
}

void TForm1::Edit3KeyPress(platform::Control* /*sender*/, std::uint8_t& key) {
  // Enter in the last odds box moves on to Button1 rather than to another edit.
  FilterBoxKey(key, *Edit3, *Button1);
}

}  // namespace payout

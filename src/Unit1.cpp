#include "Unit1.h"

#include <QFont>
#include <QPalette>
#include <array>
#include <string>
#include <string_view>

#include "platform/colors.h"
#include "rules/box_set.h"
#include "rules/commands.h"
#include "rules/odds_key_filter.h"

namespace payout {

const char kApplicationTitle[] = "赔付率工具-ByQuorvel";

namespace {

// ---- Layout: every text and setting of the window in one place. ----

constexpr QSize kClientSize{259, 199};
// Made at 96 pixels per inch with an 11-pixel font (8 points), in which "0" is 13 pixels high.
constexpr platform::StoredDensity kStoredDensity{96, 13, 11};
// No "MS Sans Serif" here: a sans face, and a CJK face for the characters it lacks.
const QStringList kFontFamilies{QStringLiteral("DejaVu Sans"),
                                QStringLiteral("WenQuanYi Micro Hei")};

QFont WindowFont() {
  QFont font;
  font.setFamilies(kFontFamilies);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

enum class Kind { kLabel, kEdit, kButton };
constexpr int kNoTabStop = -1;

struct ControlRow {
  Kind kind;
  const char* name;
  int left, top, width, height;
  const char* text;  // caption or initial text, UTF-8
  bool enabled;
  int tab_order;
  const char* accessible_name;  // for the boxes; labels and buttons are named by their text
  bool teal = false;
};

// In creation order, which is also the order of the accessibility tree.
const ControlRow kControls[] = {
    {Kind::kLabel, "Label1", 48, 8, 33, 13, "胜赔", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label2", 104, 8, 33, 13, "平赔", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label3", 168, 8, 35, 15, "负赔", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label4", 40, 56, 49, 15, "赔付率", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label5", 40, 88, 49, 17, "新赔付", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label6", 40, 112, 33, 13, "胜赔", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label7", 104, 112, 33, 13, "平赔", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label8", 168, 112, 35, 15, "负赔", true, kNoTabStop, nullptr},
    {Kind::kLabel, "Label9", 8, 160, 241, 17, "先输入第一栏的胜平负计算赔付再转换", true,
     kNoTabStop, nullptr, true},
    {Kind::kEdit, "Edit1", 40, 24, 46, 21, "", true, 0, "胜赔"},
    {Kind::kEdit, "Edit2", 96, 24, 46, 21, "", true, 1, "平赔"},
    {Kind::kEdit, "Edit3", 160, 24, 46, 21, "", true, 2, "负赔"},
    {Kind::kEdit, "Edit4", 88, 56, 57, 21, "", false, 3, "赔付率"},
    {Kind::kButton, "Button1", 160, 56, 49, 22, "计算", true, 4, nullptr},
    {Kind::kEdit, "Edit5", 88, 88, 57, 21, "0.895", true, 5, "新赔付"},
    {Kind::kButton, "Button2", 160, 88, 49, 22, "转换", true, 6, nullptr},
    {Kind::kEdit, "Edit6", 40, 128, 46, 21, "", false, 7, "转换后胜赔"},
    {Kind::kEdit, "Edit7", 96, 128, 46, 21, "", false, 8, "转换后平赔"},
    {Kind::kEdit, "Edit8", 160, 128, 46, 21, "", false, 9, "转换后负赔"},
};

// ---- Binding the rules to the window. ----

std::string BoxText(const QLineEdit& edit) { return edit.text().toUtf8().toStdString(); }

// The eight texts are the window's own boxes.
class FormBoxes final : public BoxSet {
 public:
  explicit FormBoxes(TForm1& form)
      : edits_{form.Edit1, form.Edit2, form.Edit3, form.Edit4,
               form.Edit5, form.Edit6, form.Edit7, form.Edit8} {}

  std::string Read(Box box) const override { return BoxText(*edits_[Index(box)]); }
  void Write(Box box, std::string_view text) override {
    edits_[Index(box)]->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }

 private:
  static std::size_t Index(Box box) { return static_cast<std::size_t>(box); }
  std::array<QLineEdit*, kBoxCount> edits_;
};

class ControlFocus final : public FocusTarget {
 public:
  explicit ControlFocus(QWidget& control) : control_(control) {}
  void TakeFocus() override { platform::FocusControl(control_); }

 private:
  QWidget& control_;
};

void FilterBoxKey(std::uint8_t& key, const QLineEdit& box, QWidget& enter_target) {
  ControlFocus target(enter_target);
  FilterOddsKey(key, BoxText(box), target);
}

}  // namespace

TForm1::TForm1() : Form(kClientSize, WindowFont(), kStoredDensity) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kApplicationTitle));

  for (const ControlRow& row : kControls) {
    QWidget* control = nullptr;
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
      case Kind::kLabel: {
        auto* label = new platform::Label(this);
        label->setText(text);
        if (row.teal) {
          QPalette palette = label->palette();
          palette.setColor(QPalette::Window, platform::kTeal);
          label->setPalette(palette);
        }
        control = label;
        break;
      }
      case Kind::kEdit: {
        auto* edit = new platform::Edit(this);
        edit->setText(text);
        control = edit;
        break;
      }
      case Kind::kButton: {
        auto* button = new platform::Button(this);
        button->setText(text);
        control = button;
        break;
      }
    }
    control->setObjectName(QString::fromUtf8(row.name));
    PlaceControl(*control, {row.left, row.top, row.width, row.height});
    control->setEnabled(row.enabled);
    if (row.accessible_name) control->setAccessibleName(QString::fromUtf8(row.accessible_name));
    if (row.tab_order != kNoTabStop) SetTabOrder(*control, row.tab_order);
  }

  const auto find = [this]<class T>(T*& member, const char* name) {
    member = findChild<T*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
  };
  find(Label1, "Label1");
  find(Label2, "Label2");
  find(Label3, "Label3");
  find(Label4, "Label4");
  find(Label5, "Label5");
  find(Label6, "Label6");
  find(Label7, "Label7");
  find(Label8, "Label8");
  find(Label9, "Label9");
  find(Edit1, "Edit1");
  find(Edit2, "Edit2");
  find(Edit3, "Edit3");
  find(Edit4, "Edit4");
  find(Button1, "Button1");
  find(Edit5, "Edit5");
  find(Button2, "Button2");
  find(Edit6, "Edit6");
  find(Edit7, "Edit7");
  find(Edit8, "Edit8");

  Button1->SetOnClick([this](QObject* sender) { Button1Click(sender); });
  Button2->SetOnClick([this](QObject* sender) { Button2Click(sender); });
  Edit1->SetOnKeyPress([this](QObject* sender, std::uint8_t& key) { Edit1KeyPress(sender, key); });
  Edit2->SetOnKeyPress([this](QObject* sender, std::uint8_t& key) { Edit2KeyPress(sender, key); });
  Edit3->SetOnKeyPress([this](QObject* sender, std::uint8_t& key) { Edit3KeyPress(sender, key); });
}

void TForm1::Button1Click(QObject* /*sender*/) {
  FormBoxes boxes(*this);
  RunCompute(boxes);
}

void TForm1::Button2Click(QObject* /*sender*/) {
  FormBoxes boxes(*this);
  RunConvert(boxes);
}

void TForm1::Edit1KeyPress(QObject* /*sender*/, std::uint8_t& key) {
  FilterBoxKey(key, *Edit1, *Edit2);
}

void TForm1::Edit2KeyPress(QObject* /*sender*/, std::uint8_t& key) {
  FilterBoxKey(key, *Edit2, *Edit3);
}

void TForm1::Edit3KeyPress(QObject* /*sender*/, std::uint8_t& key) {
  FilterBoxKey(key, *Edit3, *Button1);
}

}  // namespace payout

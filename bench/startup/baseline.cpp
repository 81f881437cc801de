// The yardstick for the window's start-up: a plain Qt Widgets window with the same nine labels,
// eight line edits and two buttons at the same places, and nothing else (no platform layer, no
// key handling, no error display, no icon, no font of its own). Closing it ends the program.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

enum class Kind { kLabel, kEdit, kButton };

struct Row {
  Kind kind;
  int left, top, width, height;
  const char* text;
  bool enabled;
};

// In creation order.
constexpr Row kRows[] = {
    {Kind::kLabel, 48, 8, 33, 13, "胜赔", true},
    {Kind::kLabel, 104, 8, 33, 13, "平赔", true},
    {Kind::kLabel, 168, 8, 35, 15, "负赔", true},
    {Kind::kLabel, 40, 56, 49, 15, "赔付率", true},
    {Kind::kLabel, 40, 88, 49, 17, "新赔付", true},
    {Kind::kLabel, 40, 112, 33, 13, "胜赔", true},
    {Kind::kLabel, 104, 112, 33, 13, "平赔", true},
    {Kind::kLabel, 168, 112, 35, 15, "负赔", true},
    {Kind::kLabel, 8, 160, 241, 17, "先输入第一栏的胜平负计算赔付再转换", true},
    {Kind::kEdit, 40, 24, 46, 21, "", true},
    {Kind::kEdit, 96, 24, 46, 21, "", true},
    {Kind::kEdit, 160, 24, 46, 21, "", true},
    {Kind::kEdit, 88, 56, 57, 21, "", false},
    {Kind::kButton, 160, 56, 49, 22, "计算", true},
    {Kind::kEdit, 88, 88, 57, 21, "0.895", true},
    {Kind::kButton, 160, 88, 49, 22, "转换", true},
    {Kind::kEdit, 40, 128, 46, 21, "", false},
    {Kind::kEdit, 96, 128, 46, 21, "", false},
    {Kind::kEdit, 160, 128, 46, 21, "", false},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QString::fromUtf8("赔付率工具-ByQuorvel"));
  window.setFixedSize(259, 199);
  for (const Row& row : kRows) {
    QWidget* control = nullptr;
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
      case Kind::kLabel:
        control = new QLabel(text, &window);
        break;
      case Kind::kEdit:
        control = new QLineEdit(text, &window);
        break;
      case Kind::kButton:
        control = new QPushButton(text, &window);
        break;
    }
    control->setGeometry(row.left, row.top, row.width, row.height);
    control->setEnabled(row.enabled);
  }
  window.show();
  return app.exec();
}

// What the widget tests share: a main on the offscreen platform with our application object,
// a recorder in place of the real error box, and the shown main window.
#pragma once

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "extended/float_env.h"
#include "numtext/number_format.h"
#include "platform/qt/application.h"
#include "platform/qt/controls.h"
#include "platform/qt/error_box.h"

namespace payout::test {

template <class TestObject>
int RunUiTest(int argc, char** argv) {
  // Offscreen, with whatever screens the run configures for it.
  if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  InitFloatEnvironment();
  SetNumberFormat(NumberFormat{'.'});
  platform::qt::Application application(argv[0]);
  application.SetTitle(kApplicationTitle);
  TestObject test;
  return QTest::qExec(&test, argc, argv);
}

// The error boxes that would have been shown, in order.
class ErrorRecorder final : public platform::qt::ErrorDisplay {
 public:
  struct Box {
    QString caption;
    QString text;
  };

  ErrorRecorder() { platform::qt::SetErrorDisplay(this); }
  ~ErrorRecorder() override { platform::qt::SetErrorDisplay(nullptr); }

  void Show(const QString& caption, const QString& text) override {
    boxes.push_back({caption, text});
    if (while_open) while_open();
  }

  std::vector<Box> boxes;
  // Runs while the box is "open", as the user's time in front of it.
  std::function<void()> while_open;
};

// The Qt widgets behind the main window and its controls.
inline platform::qt::Form& Widget(TForm1& form) {
  return dynamic_cast<platform::qt::Form&>(form.Window());
}
inline platform::qt::Label* Widget(platform::Label* label) {
  return dynamic_cast<platform::qt::Label*>(label);
}
inline platform::qt::Edit* Widget(platform::Edit* edit) {
  return dynamic_cast<platform::qt::Edit*>(edit);
}
inline platform::qt::Button* Widget(platform::Button* button) {
  return dynamic_cast<platform::qt::Button*>(button);
}

// A new main window, shown and active, with the first focus given.
inline std::unique_ptr<TForm1> ShowForm() {
  auto form = std::make_unique<TForm1>();
  Widget(*form).show();
  if (!QTest::qWaitForWindowActive(&Widget(*form))) qWarning("the window did not become active");
  return form;
}

// A key pressed and released as a keyboard does it: each goes to the control that has the focus
// at that moment.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyPress(QApplication::focusWidget(), key, modifiers);
  QTest::keyRelease(QApplication::focusWidget(), key, modifiers);
}

}  // namespace payout::test

#define PAYOUT_UI_TEST_MAIN(TestObject) \
  int main(int argc, char** argv) { return payout::test::RunUiTest<TestObject>(argc, argv); }

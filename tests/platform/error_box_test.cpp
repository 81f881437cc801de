// The error box's steps as every backend takes them: the capture cancelled first, the focus
// noted, the box shown with its caption and text, then the window and the control given back.
#include "platform/error_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace payout::platform {
namespace {

// A backend that writes down each step; a window is its name, "" for none.
struct StepHost {
  static inline std::vector<std::string> steps;
  static inline std::string title = "赔付率工具-ByQuorvel";
  static inline std::string active = "Form1";
  static inline std::string focus = "Edit5";
  // What the box's time on screen does to the windows: the user may close one meanwhile.
  static inline bool closes_the_window = false;

  static void CancelMouseCapture() { steps.push_back("cancel capture"); }
  static std::string Title() { return title; }
  static std::string ActiveWindow() {
    steps.push_back("note " + active);
    return active;
  }
  static std::string FocusedControl() {
    steps.push_back("note " + focus);
    return focus;
  }
  static void ShowModal(const std::string& caption, const std::string& text) {
    steps.push_back("box [" + caption + "] " + text);
    if (closes_the_window) active = focus = "";
  }
  static void Activate(const std::string& window) {
    // A real backend checks its weak handle; here a closed window is one whose name is gone.
    steps.push_back(window.empty() || active.empty() ? "activate nothing" : "activate " + window);
  }
  static void Refocus(const std::string& control) {
    steps.push_back(control.empty() || focus.empty() ? "focus nothing" : "focus " + control);
  }
};

class ErrorBoxSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    StepHost::steps.clear();
    StepHost::title = "赔付率工具-ByQuorvel";
    StepHost::active = "Form1";
    StepHost::focus = "Edit5";
    StepHost::closes_the_window = false;
  }
};

TEST_F(ErrorBoxSteps, InOrderAndGivingTheFocusBack) {
  ShowErrorBoxOn<StepHost>("'abc' is not a valid floating point value");
  EXPECT_EQ(StepHost::steps, (std::vector<std::string>{
                                 "cancel capture",
                                 "note Form1",
                                 "note Edit5",
                                 "box [赔付率工具-ByQuorvel] 'abc' is not a valid floating point "
                                 "value.",
                                 "activate Form1",
                                 "focus Edit5",
                             }));
}

TEST_F(ErrorBoxSteps, TextAndCaptionByTheirRules) {
  struct Case {
    const char* name;
    std::string title, message, box;
  };
  const Case cases[] = {
      {"a point ends it", "T", "Floating point overflow.", "box [T] Floating point overflow."},
      {"a point added", "T", "错误", "box [T] 错误."},
      {"empty stays empty", "T", "", "box [T] "},
      {"a long title cut", std::string(300, 't'), "x", "box [" + std::string(255, 't') + "] x."},
      {"no title", "", "x", "box [] x."},
  };
  for (const Case& c : cases) {
    StepHost::steps.clear();
    StepHost::title = c.title;
    ShowErrorBoxOn<StepHost>(c.message);
    ASSERT_EQ(StepHost::steps.size(), 6u) << c.name;
    EXPECT_EQ(StepHost::steps[3], c.box) << c.name;
  }
}

TEST_F(ErrorBoxSteps, AWindowClosedMeanwhileIsNotGivenBack) {
  StepHost::closes_the_window = true;
  ShowErrorBoxOn<StepHost>("x");
  ASSERT_EQ(StepHost::steps.size(), 6u);
  EXPECT_EQ(StepHost::steps[4], "activate nothing");
  EXPECT_EQ(StepHost::steps[5], "focus nothing");
}

}  // namespace
}  // namespace payout::platform

// The focus cycle: the search from a position in either direction, and the window's cycle of
// controls in tab order that Tab and the arrow keys walk with it.
#include "platform/focus_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/tab_cycle.h"

namespace payout::platform {
namespace {

std::function<bool(int)> Only(std::initializer_list<int> takers) {
  const std::vector<int> list(takers);
  return [list](int i) { return std::find(list.begin(), list.end(), i) != list.end(); };
}

TEST(FindNextInCycle, WrapsAndTriesTheStartLast) {
  struct Case {
    const char* name;
    int count;
    std::optional<int> start;
    Direction direction;
    std::function<bool(int)> can_take;
    std::optional<int> next;
  };
  const Case cases[] = {
      {"from outside, forward: the first", 4, std::nullopt, Direction::kForward, Only({0, 1}), 0},
      {"from outside, backward: the last", 4, std::nullopt, Direction::kBackward, Only({0, 1}), 1},
      {"wraps at the end", 4, 1, Direction::kForward, Only({0}), 0},
      // The start is the last candidate; with none at all the focus stays.
      {"only the start itself", 4, 1, Direction::kForward, Only({1}), 1},
      {"none can take it", 4, 1, Direction::kBackward, Only({}), std::nullopt},
      {"an empty cycle", 0, std::nullopt, Direction::kForward, Only({0}), std::nullopt},
      {"skips one that cannot", 4, 0, Direction::kForward, Only({0, 2, 3}), 2},
      {"wraps at the start going back", 4, 0, Direction::kBackward, Only({0, 1, 2, 3}), 3},
      {"one control, from itself", 1, 0, Direction::kBackward, Only({0}), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindNextInCycle(c.count, c.start, c.direction, c.can_take), c.next) << c.name;
}

TEST(FindNextInCycle, AsksEachPositionOnceInOrder) {
  std::vector<int> asked;
  const auto record = [&](int i) {
    asked.push_back(i);
    return false;
  };
  FindNextInCycle(4, 2, Direction::kForward, record);
  EXPECT_EQ(asked, (std::vector<int>{3, 0, 1, 2}));
  asked.clear();
  FindNextInCycle(4, 2, Direction::kBackward, record);
  EXPECT_EQ(asked, (std::vector<int>{1, 0, 3, 2}));
}

// A control as a backend has them: a name, and whether it can take the focus now.
struct FakeControl {
  std::string name;
  bool can_focus = true;
};

bool CanTake(const FakeControl& control) { return control.can_focus; }

std::vector<std::string> Names(const std::vector<FakeControl*>& controls) {
  std::vector<std::string> names;
  for (const FakeControl* control : controls) names.push_back(control->name);
  return names;
}

TEST(TabCycle, OrdersByTabOrderEqualOrdersAsAdded) {
  FakeControl a{"A"}, b{"B"}, c{"C"}, d{"D"};
  TabCycle<FakeControl> cycle;
  cycle.Add(&a, 2);
  cycle.Add(&b, 0);
  cycle.Add(&c, 2);
  cycle.Add(&d, 1);
  EXPECT_EQ(Names(cycle.Controls()), (std::vector<std::string>{"B", "D", "A", "C"}));
}

// The window's own cycle: Edit1 Edit2 Edit3 Edit4 Button1 Edit5 Button2, added in creation
// order (Edit4 disabled, so never focused).
class WindowCycle : public ::testing::Test {
 protected:
  WindowCycle() {
    for (FakeControl* control : {&edit1, &edit2, &edit3, &edit4, &button1, &edit5, &button2})
      cycle.Add(control, order++);
  }

  std::string Next(const FakeControl* from, Direction direction) const {
    const FakeControl* next = cycle.Next(from, direction, CanTake);
    return next ? next->name : "none";
  }

  FakeControl edit1{"Edit1"}, edit2{"Edit2"}, edit3{"Edit3"}, edit4{"Edit4", false},
      button1{"Button1"}, edit5{"Edit5"}, button2{"Button2"};
  TabCycle<FakeControl> cycle;
  int order = 0;
};

TEST_F(WindowCycle, StepsOverWhatCannotTakeTheFocusAndWraps) {
  struct Case {
    const FakeControl* from;
    Direction direction;
    const char* to;
  };
  const Case cases[] = {
      {&edit1, Direction::kForward, "Edit2"},
      {&edit3, Direction::kForward, "Button1"},  // skips Edit4
      {&button2, Direction::kForward, "Edit1"},  // wraps
      {&edit1, Direction::kBackward, "Button2"},
      {&button1, Direction::kBackward, "Edit3"},
      {nullptr, Direction::kForward, "Edit1"},  // the first focus
      {nullptr, Direction::kBackward, "Button2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Next(c.from, c.direction), c.to) << (c.from ? c.from->name : "outside");
}

TEST_F(WindowCycle, AControlOutsideTheCycleStartsFromOutside) {
  const FakeControl label{"Label1"};
  EXPECT_EQ(Next(&label, Direction::kForward), "Edit1");
  EXPECT_EQ(Next(&label, Direction::kBackward), "Button2");
}

TEST_F(WindowCycle, NoneWhenNothingCanTakeIt) {
  for (FakeControl* control : {&edit1, &edit2, &edit3, &button1, &edit5, &button2})
    control->can_focus = false;
  EXPECT_EQ(Next(&edit1, Direction::kForward), "none");
  // The one that has the focus can take it again.
  edit2.can_focus = true;
  EXPECT_EQ(Next(&edit2, Direction::kForward), "Edit2");
}

TEST(TabCycle, EmptyFindsNothing) {
  const TabCycle<FakeControl> cycle;
  EXPECT_TRUE(cycle.Controls().empty());
  EXPECT_EQ(cycle.Next(nullptr, Direction::kForward, CanTake), nullptr);
}

}  // namespace
}  // namespace payout::platform

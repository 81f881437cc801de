// An error that leaves a handler is shown in the error box, with the message its kind carries,
// and the toolkit's frames above the handler never see it.
#include "platform/current_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "platform/errors.h"
#include "recording_backend.h"

namespace payout::platform {
namespace {

class GuardedTest : public ::testing::Test {
 protected:
  // Recorded() is one shared recorder for the whole test binary. It is emptied before each test
  // and again after it, so no boxes carry over between tests.
  void SetUp() override { test::Recorded().Clear(); }
  void TearDown() override { test::Recorded().Clear(); }
  const std::vector<std::string>& Boxes() { return test::Recorded().error_boxes; }
};

TEST_F(GuardedTest, EachKindOfErrorShowsItsMessage) {
  Guarded([] { throw EZeroDivide(); });
  Guarded([] { throw EInvalidOperation(); });
  Guarded([] { throw std::runtime_error("bad thing"); });
  // A thrown value that is not an exception type still reaches the box, under the text "Unknown
  // exception".
  Guarded([] { throw 42; });
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Floating point division by zero",
                                               "Cannot focus a disabled or invisible window",
                                               "bad thing", "Unknown exception"}));
  // Guarded reports only through the error box. The last-resort recorder must stay empty.
  EXPECT_TRUE(test::Recorded().last_resorts.empty());
}

TEST_F(GuardedTest, AHandlerThatEndsShowsNothing) {
  bool ran = false;
  Guarded([&] { ran = true; });
  EXPECT_TRUE(ran);
  // Given a fallback, Guarded passes the handler's own result through when the handler returns
  // normally.
  EXPECT_EQ(Guarded([] { return 5; }, 0), 5);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(GuardedTest, TheFallbackStandsInForTheResultOfAFailedHandler) {
  EXPECT_EQ(Guarded([]() -> long { throw EOverflow(); }, 0L), 0L);
  // When the handler throws, the fallback (here 0L, then true) is what comes back, and each
  // failure still adds one box.
  EXPECT_TRUE(Guarded([]() -> bool { throw std::logic_error("x"); }, true));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Floating point overflow", "x"}));
}

TEST_F(GuardedTest, WorkDoneBeforeTheErrorStays) {
  int steps = 0;
  Guarded([&] {
    ++steps;
    // Guarded does not undo the handler's work: steps is already 1 when the throw reaches it.
    throw EZeroDivide();
  });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(Boxes().size(), 1u);
}

}  // namespace
}  // namespace payout::platform

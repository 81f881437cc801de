// The report of an error that escapes start-up: its text, how the error in flight is named, and
// the run that reports it.
#include "platform/last_resort.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "errors/errors.h"
#include "platform/errors.h"
#include "recording_backend.h"

namespace payout::platform {
namespace {

// A fixed address lets the expected header spell it out as the sixteen upper-case hex digits
// 00000000004012AB.
const void* const kAddress = reinterpret_cast<const void*>(0x4012ab);

TEST(LastResortText, KindModuleAddressAndMessageWithAFullStop) {
  struct Case {
    const char* name;
    std::string message, text;
  };
  // Every case shares this header: the kind, the module, the padded address, then CRLF.
  const std::string head = "Exception EOSError in module payout-rate at 00000000004012AB.\r\n";
  // A message gets a full stop unless it already ends in one, then CRLF. An empty message gets
  // only the CRLF.
  const Case cases[] = {
      {"full stop added", "No display", head + "No display.\r\n"},
      {"ends in a point", "No display.", head + "No display.\r\n"},
      // Unlike the error box, anything but a point gets one.
      {"ends in a space", "No display ", head + "No display .\r\n"},
      {"empty", "", head + "\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastResortText("EOSError", "payout-rate", kAddress, c.message), c.text) << c.name;
  }
}

TEST(LastResortText, AddressInSixteenUpperCaseDigits) {
  // A null address prints as sixteen zeros.
  EXPECT_EQ(LastResortText("E", "m", nullptr, "x"),
            "Exception E in module m at 0000000000000000.\r\nx.\r\n");
  EXPECT_EQ(LastResortText("E", "m", reinterpret_cast<const void*>(0xabcdef), "x"),
            "Exception E in module m at 0000000000ABCDEF.\r\nx.\r\n");
}

// Pairs a thrower with the kind and message the report must name. A thrown int is named
// "Exception" with an empty message.
struct Thrown {
  const char* name;
  void (*raise)();
  const char* kind;
  const char* message;
};

const Thrown kThrown[] = {
    {"our error kind", [] { throw EOSError("No display"); }, "EOSError", "No display"},
    {"a calculation error", [] { throw EZeroDivide(); }, "EZeroDivide",
     "Floating point division by zero"},
    {"a standard exception", [] { throw std::runtime_error("bad thing"); }, "std::runtime_error",
     "bad thing"},
    {"anything else", [] { throw 42; }, "Exception", ""},
};

// CurrentErrorForReport is called inside catch (...), where an error is in flight for it to name.
TEST(CurrentErrorForReport, NamesTheErrorInFlight) {
  for (const Thrown& t : kThrown) {
    try {
      t.raise();
      // Reached only if raise returned without throwing.
      ADD_FAILURE() << t.name << ": nothing thrown";
    } catch (...) {
      const ErrorInFlight error = CurrentErrorForReport();
      EXPECT_EQ(error.kind, t.kind) << t.name;
      EXPECT_EQ(error.message, t.message) << t.name;
    }
  }
}

class RunOrReportTest : public ::testing::Test {
 protected:
  void SetUp() override { test::Recorded().Clear(); }
  void TearDown() override { test::Recorded().Clear(); }
};

// A run that returns normally gets its result passed through unchanged (here 0 and 7), and nothing
// is recorded.
TEST_F(RunOrReportTest, ARunThatEndsGivesItsResultAndReportsNothing) {
  EXPECT_EQ(RunOrReport("payout-rate", kAddress, [] { return 0; }), 0);
  EXPECT_EQ(RunOrReport("payout-rate", kAddress, [] { return 7; }), 7);
  EXPECT_TRUE(test::Recorded().last_resorts.empty());
  EXPECT_TRUE(test::Recorded().error_boxes.empty());
}

// For every kind thrown, RunOrReport returns 1 and records exactly one text, equal to what
// LastResortText builds from the module name it was given. It never uses the error box.
TEST_F(RunOrReportTest, AnErrorIsReportedOnceAndGivesOne) {
  for (const Thrown& t : kThrown) {
    // The recorder accumulates across the loop, so it is cleared for each case.
    test::Recorded().Clear();
    EXPECT_EQ(RunOrReport("payout-rate.exe", kAddress,
                          [&]() -> int {
                            t.raise();
                            return 0;
                          }),
              1)
        << t.name;
    ASSERT_EQ(test::Recorded().last_resorts.size(), 1u) << t.name;
    EXPECT_EQ(test::Recorded().last_resorts[0],
              LastResortText(t.kind, "payout-rate.exe", kAddress, t.message))
        << t.name;
    EXPECT_TRUE(test::Recorded().error_boxes.empty()) << t.name;
  }
}

}  // namespace
}  // namespace payout::platform

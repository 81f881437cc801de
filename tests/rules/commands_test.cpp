/*
 * Tests the two commands on a set of eight text boxes. RunCompute reads the first three and writes
 * only the rate into the fourth, and RunConvert reads the first five and writes three odds into
 * the last three. Every test compares all eight boxes, so a write to the wrong box fails it. Each
 * error case checks the kind and message, that every box is unchanged, that no error flag is left
 * on the x87 build, and that a fresh compute followed by a convert still gives the worked example.
 */
#include "rules/commands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "errors/errors.h"
#include "extended/float_env.h"

namespace payout {
namespace {

// A box set given as eight texts, compared whole so that any stray write shows.
using Texts = std::array<std::string, kBoxCount>;

// Writes each text to the box of the same index, so the order of Texts follows the Box
// enumeration.
TextBoxSet Boxes(const Texts& texts) {
  TextBoxSet boxes;
  for (int i = 0; i < kBoxCount; ++i) boxes.Write(static_cast<Box>(i), texts[i]);
  return boxes;
}

// Reads all eight boxes back by index, the inverse of Boxes.
Texts Snapshot(const TextBoxSet& boxes) {
  Texts texts;
  for (int i = 0; i < kBoxCount; ++i) texts[i] = boxes.Read(static_cast<Box>(i));
  return texts;
}

// The x87 build leaves no error flag pending on the unit; the software model keeps none.
bool ErrorFlagsClear() {
#if PAYOUT_EXTENDED_X87
  // Masking with kErrorFlags means only the error bits of the status word count, not its other
  // fields.
  return (x87::StatusWord() & kErrorFlags) == 0;
#else
  // The software model keeps no flags, so there is nothing to check.
  return true;
#endif
}

TEST(TextBoxSet, StartsAsTheWindow) {
  const TextBoxSet boxes;
  // A new set matches the window at start: every box is empty except the fifth, which holds 0.895.
  EXPECT_EQ(Snapshot(boxes), (Texts{"", "", "", "", "0.895", "", "", ""}));
}

struct ComputeCase {
  const char* name;
  // The expected set after the command is these texts with only index 3 replaced.
  Texts before;
  const char* rate;  // Edit4 after, or nullptr when the command ends silently
};

class ComputeTest : public ::testing::TestWithParam<ComputeCase> {};

TEST_P(ComputeTest, WritesOnlyTheRate) {
  const ComputeCase& c = GetParam();
  TextBoxSet boxes = Boxes(c.before);
  const ComputeOutcome outcome = RunCompute(boxes);
  Texts expected = c.before;
  if (c.rate != nullptr) expected[3] = c.rate;
  // The outcome holds a value exactly when the command ended silently without writing. That value
  // is the box that failed its check.
  EXPECT_EQ(outcome.has_value(), c.rate == nullptr);
  EXPECT_EQ(Snapshot(boxes), expected);
}

// The silent cases are empty boxes, a leading point, a leading blank and a sign in the loss. A
// plain "0" win ends the command before the other boxes are read, so "x" and "y" raise nothing and
// "0.9" stays. Boxes other than index 3, such as "a", "b" and "c", are never touched.
INSTANTIATE_TEST_SUITE_P(
    Rates, ComputeTest,
    ::testing::Values(
        ComputeCase{"worked_example", {"2.10", "3.20", "3.40", "", "0.895", "", "", ""}, "0.9235"},
        ComputeCase{
            "narrowed_up", {"1.60", "3.15", "3.80", "old", "0.895", "a", "b", "c"}, "0.8295"},
        ComputeCase{"narrowed_down", {"1.85", "3.45", "3.80", "", "0.895", "", "", ""}, "0.9144"},
        ComputeCase{"at_start", {"", "", "", "", "0.895", "", "", ""}, nullptr},
        ComputeCase{
            "zero_win_ignores_the_rest", {"0", "x", "y", "0.9", "0.895", "", "", ""}, nullptr},
        ComputeCase{"leading_point", {".5", "2", "3", "", "0.895", "", "", ""}, nullptr},
        ComputeCase{"blank_first", {" 2", "2", "3", "", "0.895", "", "", ""}, nullptr},
        ComputeCase{"sign_in_loss", {"2", "3", "+3", "", "0.895", "", "", ""}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunCompute, NamesTheBoxThatDidNotPass) {
  TextBoxSet boxes = Boxes({"2", "3", "-1", "", "0.895", "", "", ""});
  // "-1" in the third box fails its check, and RunCompute names that box, kEdit3.
  EXPECT_EQ(RunCompute(boxes), Box::kEdit3);
}

// Each error: its kind and message, no box changed, no flag left, and the next command works.
template <class Error>
void ExpectError(void (*command)(TextBoxSet&), const Texts& before, const std::string& message) {
  TextBoxSet boxes = Boxes(before);
  try {
    command(boxes);
    // Reached only if the command returned without throwing.
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Message(), message);
  }
  // Nothing is written before the failing step, so every box keeps its text.
  EXPECT_EQ(Snapshot(boxes), before);
  EXPECT_TRUE(ErrorFlagsClear());
  // Running a fresh set through both commands must give the worked example again, so the error
  // leaves nothing behind that changes later arithmetic.
  TextBoxSet fresh = Boxes({"2.10", "3.20", "3.40", "", "0.895", "", "", ""});
  RunCompute(fresh);
  RunConvert(fresh);
  EXPECT_EQ(Snapshot(fresh),
            (Texts{"2.10", "3.20", "3.40", "0.9235", "0.895", "2.035", "3.101", "3.295"}));
}

// These wrappers drop RunCompute's outcome so that both commands fit ExpectError's
// void(TextBoxSet&) pointer.
void Compute(TextBoxSet& boxes) { RunCompute(boxes); }
void Convert(TextBoxSet& boxes) { RunConvert(boxes); }

TEST(RunCompute, ErrorsLeaveEveryBox) {
  const std::string zero = "Floating point division by zero";
  // Unlike a plain "0", which ends silently, each of these wins (including 1e-50) raises a
  // division by zero.
  for (const char* win : {"0.", "00", "0.0", "1e-50"}) {
    ExpectError<EZeroDivide>(Compute, {win, "3.2", "3.4", "0.9", "0.895", "", "", ""}, zero);
  }
  // Every box is converted before any arithmetic, so a bad loss is reported even when the win
  // would divide by zero.
  ExpectError<EConvertError>(Compute, {"abc", "3.2", "3.4", "", "0.895", "", "", ""},
                             "'abc' is not a valid floating point value");
  // All conversions come before the arithmetic.
  ExpectError<EConvertError>(Compute, {"0.", "3.2", "3.4x", "", "0.895", "", "", ""},
                             "'3.4x' is not a valid floating point value");
  // A win of 1e39 raises an overflow rather than a conversion error.
  ExpectError<EOverflow>(Compute, {"1e39", "3.2", "3.4", "", "0.895", "", "", ""},
                         "Floating point overflow");
}

struct ConvertCase {
  const char* name;
  Texts before;
  Texts after;
};

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

// Only indices 5 to 7 may change; the five inputs must come back as given.
TEST_P(ConvertTest, WritesTheThreeOdds) {
  const ConvertCase& c = GetParam();
  TextBoxSet boxes = Boxes(c.before);
  RunConvert(boxes);
  EXPECT_EQ(Snapshot(boxes), c.after);
}

// Odds always show three decimals. A zero target makes all three "0.000". A zero win gives "0.000"
// for the first odd with no division error, while the other two are still computed.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ConvertTest,
    ::testing::Values(
        ConvertCase{"worked_example",
                    {"2.10", "3.20", "3.40", "0.9235", "0.895", "", "", ""},
                    {"2.10", "3.20", "3.40", "0.9235", "0.895", "2.035", "3.101", "3.295"}},
        // From the rate as shown: the unrounded rate would give 3.557.
        ConvertCase{"from_the_shown_rate",
                    {"1.80", "3.50", "3.40", "0.8808", "0.895", "", "", ""},
                    {"1.80", "3.50", "3.40", "0.8808", "0.895", "1.829", "3.556", "3.455"}},
        // Not narrowed: narrowed it would show 1.342.
        ConvertCase{"not_narrowed",
                    {"1.35", "2", "3", "0.9000", "0.895", "", "", ""},
                    {"1.35", "2", "3", "0.9000", "0.895", "1.343", "1.989", "2.983"}},
        ConvertCase{"zero_target",
                    {"2", "3", "4", "0.9", "0", "x", "y", "z"},
                    {"2", "3", "4", "0.9", "0", "0.000", "0.000", "0.000"}},
        ConvertCase{"zero_win_has_no_test",
                    {"0", "3", "4", "0.9", "0.895", "", "", ""},
                    {"0", "3", "4", "0.9", "0.895", "0.000", "2.983", "3.978"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty first or fifth box gives the same message with ''. A rate of 1e40 overflows. A zero
// rate divides by zero, but when the win or the target is also zero the result is an invalid
// operation instead.
TEST(RunConvert, ErrorsLeaveEveryBox) {
  ExpectError<EConvertError>(Convert, {"", "", "", "", "0.895", "", "", ""},
                             "'' is not a valid floating point value");
  ExpectError<EConvertError>(Convert, {"2", "3", "4", "0.9", "", "a", "b", "c"},
                             "'' is not a valid floating point value");
  ExpectError<EOverflow>(Convert, {"2", "3", "4", "1e40", "0.895", "a", "b", "c"},
                         "Floating point overflow");
  ExpectError<EZeroDivide>(Convert, {"2", "3", "4", "0.0000", "0.895", "a", "b", "c"},
                           "Floating point division by zero");
  ExpectError<EInvalidOp>(Convert, {"0", "3", "4", "0.0000", "0.895", "a", "b", "c"},
                          "Invalid floating point operation");
  ExpectError<EInvalidOp>(Convert, {"2", "3", "4", "0.0000", "0", "a", "b", "c"},
                          "Invalid floating point operation");
}

}  // namespace
}  // namespace payout

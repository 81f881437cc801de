/*
 * Exercises the library's outward calls against fixed expectations. Rate, Convert and Quote
 * answers are checked against the rows of a shared table, printed as the terminal prints them.
 * Batch is checked two ways: its cells must not depend on the thread count, and records with other
 * field counts must be handled as expected. Devig asking for probabilities alone must match the
 * full call, and NumberText must write numbers the way Python does.
 */
#include "library/library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "box_table.h"

namespace payout::library {
namespace {

// What the terminal prints for an answer: the texts with one blank between.
std::string Printed(const BoxAnswer& answer, const std::string& command) {
  // An answer with an error prints only its message, whatever the command.
  if (answer.error != ErrorKind::kNone) return answer.message;
  if (command == "rate") return answer.rate;
  // Quote prints the rate before the three odds; convert prints the odds alone.
  std::string text = command == "quote" ? answer.rate + " " : "";
  return text + answer.odds[0] + " " + answer.odds[1] + " " + answer.odds[2];
}

TEST(BoxCalls, SharedTable) {
  const std::vector<testing::BoxRow> cases = testing::ReadBoxTable(PAYOUT_BOX_TABLE);
  // The lower bound keeps a table that failed to load, or read empty, from passing with nothing
  // checked.
  ASSERT_GT(cases.size(), 40U);
  for (const testing::BoxRow& c : cases) {
    // Only the first character of the row's separator text is used.
    const char separator = c.separator[0];
    const auto& a = c.args;
    BoxAnswer answer;
    if (c.command == "rate") {
      answer = Rate(a[0], a[1], a[2], separator);
    } else if (c.command == "convert") {
      answer = Convert(a[0], a[1], a[2], a[3], a[4], separator);
    } else {
      // A quote row with three arguments takes the initial target written with that row's
      // separator.
      answer = Quote(a[0], a[1], a[2], a.size() > 3 ? a[3] : InitialTarget(separator), separator);
    }
    // Errors are compared by name, so a row's kind is either ok or the name ErrorKindName returns.
    const std::string kind =
        answer.error == ErrorKind::kNone ? "ok" : std::string(ErrorKindName(answer.error));
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(Printed(answer, c.command), c.output) << c.name;
  }
}

// Each record's cells do not depend on how the records are split over threads.
TEST(Batch, ThreadsGiveTheCellsOfOne) {
  std::vector<std::string> texts;
  const char* odds[] = {"2.10", "3.20", "3.40", "0", "abc", "1e39", "1.5", "7"};
  // The index walks the eight texts unevenly, for example i = 3 gives (21 + 1) % 8 = 6, "1.5".
  // Records therefore mix valid odds with "0", "abc" and "1e39", so some fail, as the check on
  // failed below demands.
  for (int i = 0; i < 30000; ++i) texts.push_back(odds[(i * 7 + i / 3) % 8]);
  std::vector<std::string_view> win, draw, loss;
  for (int i = 0; i < 10000; ++i) {
    win.push_back(texts[3 * i]);
    draw.push_back(texts[3 * i + 1]);
    loss.push_back(texts[3 * i + 2]);
  }
  // Target and field-count spans are left empty here.
  BatchRecords records{win.size(), win, draw, loss, {}, {}};
  BatchCells one, four;
  Batch(records, '.', 1, one);
  Batch(records, '.', 4, four);
  EXPECT_EQ(one.text, four.text);
  EXPECT_EQ(one.ends, four.ends);
  EXPECT_EQ(one.failed, four.failed);
  EXPECT_GT(one.failed, 0U);
}

// As batch writes a record of another count of fields: its place kept, nothing computed; a
// record of three takes the initial target, written with the separator.
TEST(Batch, FieldCountsAndTargets) {
  const std::vector<std::string_view> win{"2,10", "2,10", "2,10"}, draw{"3,20", "3,20", "3,20"},
      loss{"3,40", "3,40", "3,40"}, target{"0,9", "0,9", "0,9"};
  // Five fields are refused, with the message in the last cell. Four fields use their own target
  // of 0,9, giving longer odds than the three-field record's 0,895, while the first cell is the
  // same 0,9235 for both.
  const std::vector<std::uint32_t> fields{5, 3, 4};
  BatchRecords records{3, win, draw, loss, target, fields};
  BatchCells cells;
  Batch(records, ',', 1, cells);
  const std::vector<std::string_view> expected[] = {
      {"", "", "", "", "expected 3 or 4 fields, found 5"},
      {"0,9235", "2,035", "3,101", "3,295", ""},
      {"0,9235", "2,047", "3,119", "3,313", ""}};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < kBatchCells; ++c) {
      EXPECT_EQ(cells.Cell(r, c), expected[r][c]) << r << ", " << c;
    }
  }
  // Only the five-field record counts as failed.
  EXPECT_EQ(cells.failed, 1U);
  EXPECT_EQ(InitialTarget(','), "0,895");
}

// A call for the probabilities alone takes the road through doubles where it can; it must
// answer, refuse and report exactly as the full call does, markets it declines included.
TEST(Devig, ProbabilitiesAloneAsInTheFullAnswer) {
  std::vector<double> values = {2.10,   3.20, 3.40,  1.50, 4.20, 7.50, 1.0, 3.0, 3.0,
                                1.01,   50.0, 900.0, 2.0,  2.0,  2.0,  NAN, 2.0, 3.0,
                                0x1p60, 2.0,  3.0,   1.9,  3.75, 4.0,  0.5, 3.0, 3.0};
  // Twenty-seven values make nine markets of three, among them markets with odds of 1, NaN, 2^60
  // and 0.5, so both refusal paths are reached.
  const std::size_t markets = values.size() / 3;
  for (const int winners : {1, 2}) {
    for (const OnError on_error : {OnError::kNan, OnError::kStop}) {
      MarketOdds odds;
      odds.markets = markets;
      odds.outcomes = 3;
      odds.values = values.data();
      odds.winners = winners;
      std::vector<double> alone(values.size(), -1.0), full(values.size(), -1.0),
          fair_odds(values.size());
      std::vector<std::uint8_t> status(markets);
      Problems alone_problems, full_problems;
      Devig(odds, market::Method::kMultiplicative, {alone.data()}, on_error, alone_problems);
      DevigOut out{full.data(), fair_odds.data()};
      out.status = status.data();
      Devig(odds, market::Method::kMultiplicative, out, on_error, full_problems);
      const std::size_t answered =
          on_error == OnError::kStop ? 3 * full_problems.first : alone.size();
      for (std::size_t i = 0; i < answered; ++i) {
        // NaN never equals NaN, so a NaN on both sides counts as agreement.
        EXPECT_TRUE(alone[i] == full[i] || (std::isnan(alone[i]) && std::isnan(full[i])))
            << "winners " << winners << ", value " << i;
      }
      EXPECT_EQ(alone_problems.count, full_problems.count);
      EXPECT_EQ(alone_problems.first, full_problems.first);
      EXPECT_EQ(alone_problems.first_reason, full_problems.first_reason);
      EXPECT_EQ(alone_problems.reasons, full_problems.reasons);
    }
  }
}

TEST(NumberText, AsPythonWritesIt) {
  // These pin where Python's repr switches to exponent notation: at 1e16 and below 1e-4.
  const std::pair<double, const char*> cases[] = {{2.1, "2.1"},
                                                  {2.0, "2.0"},
                                                  {-0.0, "-0.0"},
                                                  {1e16, "1e+16"},
                                                  {1e15, "1000000000000000.0"},
                                                  {0.0001, "0.0001"},
                                                  {1e-05, "1e-05"},
                                                  {1.5e-10, "1.5e-10"},
                                                  {123.456, "123.456"},
                                                  {INFINITY, "inf"},
                                                  {NAN, "nan"},
                                                  {0.1 + 0.2, "0.30000000000000004"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(NumberText(value), text) << text;
}

}  // namespace
}  // namespace payout::library

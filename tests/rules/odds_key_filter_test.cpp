/*
 * Tests FilterOddsKey, which rewrites a key code in place. It keeps the key, turns it into the
 * format's separator, or sets it to 0 to drop it. It decides from the box's whole text and the
 * number format alone. Enter alone also calls TakeFocus on the given FocusTarget, so the tests
 * count those calls to show that no other key moves the focus.
 */
#include "rules/odds_key_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace payout {
namespace {

// Counts TakeFocus calls, so each case can check how often the filter moved the focus.
class CountingTarget final : public FocusTarget {
 public:
  void TakeFocus() override { ++focus_moves; }
  int focus_moves = 0;
};

// The two separators the cases run under: the point, and the comma in its place.
constexpr NumberFormat kPoint{'.'};
constexpr NumberFormat kComma{','};

struct KeyCase {
  const char* name;
  std::string text;  // the box's whole text before the key
  std::uint8_t key;
  // What the key must hold after filtering; 0 means the key was dropped.
  std::uint8_t expected;
  // Defaults to the point, so only the comma rows name a format.
  NumberFormat format = kPoint;
};

// The caret and the selection never take part: only the whole text counts.
TEST(FilterOddsKey, DecidesEachKeyAgainstTheWholeText) {
  // In these rows a separator passes only after some text that holds no separator yet. Digits and
  // Backspace (8) pass, and every other code becomes 0. Under the comma, a typed point comes out
  // as ',', and a point already in the text does not block a comma.
  const KeyCase cases[] = {
      {"point into an empty box", "", '.', 0},
      {"point after a digit", "1", '.', '.'},
      {"point into a text with a point", "1.5", '.', 0},
      {"point into a text that starts with one", ".5", '.', 0},
      {"point into a text that ends in one", "1.", '.', 0},
      {"point into 12, wherever the caret stands", "12", '.', '.'},
      {"point into a lone non-point character", "5", '.', '.'},
      {"digit 0 into an empty box", "", '0', '0'},
      {"digit 9 after a point", "1.", '9', '9'},
      {"Backspace into an empty box", "", 8, 8},
      {"Backspace", "1.5", 8, 8},
      {"letter", "1", 'a', 0},
      {"exponent letter", "1", 'e', 0},
      {"minus", "", '-', 0},
      {"plus", "1", '+', 0},
      {"comma", "1", ',', 0},
      {"space", "1", ' ', 0},
      {"slash, just below the digits", "1", '/', 0},
      {"colon, just above the digits", "1", ':', 0},
      {"Escape", "1", 27, 0},
      {"Ctrl+C", "1", 3, 0},
      {"Ctrl+V", "1", 22, 0},
      {"Ctrl+X", "1", 24, 0},
      {"Ctrl+Z", "1", 26, 0},
      {"Tab character", "1", 9, 0},
      {"line feed", "1", 10, 0},
      {"code 128", "1", 128, 0},
      {"first byte of a UTF-8 character", "1", 0xE4, 0},
      {"code 255", "1", 255, 0},
      {"already dropped", "1", 0, 0},
      // Where the separator is the comma, it takes the point's place (issue 11).
      {"comma: into an empty box", "", ',', 0, kComma},
      {"comma: after a digit", "1", ',', ',', kComma},
      {"comma: into a text with a comma", "1,5", ',', 0, kComma},
      {"comma: into a text that starts with one", ",5", ',', 0, kComma},
      // A typed point is entered as the separator and judged as one (issue 22: 2.1 became 21).
      {"comma: point after a digit", "1", '.', ',', kComma},
      {"comma: point into a text with a comma", "1,5", '.', 0, kComma},
      {"comma: point into an empty box", "", '.', 0, kComma},
      {"comma: a point in the text is no separator", "1.5", ',', ',', kComma},
      {"comma: digit", "1,", '7', '7', kComma},
      {"comma: Backspace", "1,5", 8, 8, kComma},
      {"comma: letter", "1", 'a', 0, kComma},
  };
  for (const KeyCase& c : cases) {
    CountingTarget target;
    // A copy, because FilterOddsKey overwrites the key it is given and the table row is const.
    std::uint8_t key = c.key;
    FilterOddsKey(key, c.text, target, c.format);
    EXPECT_EQ(key, c.expected) << c.name;
    // No key in the table is Enter, so none may move the focus.
    EXPECT_EQ(target.focus_moves, 0) << c.name;
  }
}

// Enter is never judged against the text or the format: it keeps its code and moves the focus
// exactly once.
TEST(FilterOddsKey, EnterMovesTheFocusAndStays13) {
  for (const NumberFormat format : {kPoint, kComma}) {
    // Text that is invalid or holds either separator shows that Enter passes whatever the box
    // holds.
    for (const std::string text : {"", "2.1", "2,1", "abc"}) {
      CountingTarget target;
      std::uint8_t key = kKeyEnter;
      FilterOddsKey(key, text, target, format);
      EXPECT_EQ(key, kKeyEnter) << text;
      EXPECT_EQ(target.focus_moves, 1) << text;
    }
  }
}

}  // namespace
}  // namespace payout

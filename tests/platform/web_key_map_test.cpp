// The browser backend's key map: which keydowns make a character for the key-press handler, and
// what typed text becomes. Built here without a browser.
#include "platform/web/key_map.h"

#include <gtest/gtest.h>

#include <string>

namespace payout::platform::web {
namespace {

// A keydown paired with what MapKeyDown must give for it: the route the key takes, and the
// character bytes, which are empty when the key press makes none.
struct KeyCase {
  const char* name;
  // Flags follow the key name by position; the case names read them as Ctrl, Alt, command and
  // composing.
  KeyDown key;
  KeyRoute route;
  std::string codes;
};

class MapKeyDownTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MapKeyDownTest, MakesTheCodesOfTheOriginalSystem) {
  const KeyCase& c = GetParam();
  const KeyChars chars = MapKeyDown(c.key);
  EXPECT_EQ(chars.route, c.route);
  EXPECT_EQ(chars.codes, c.codes);
}

// Short aliases keep each case on one line.
constexpr auto kEditing = KeyRoute::kEditing;
constexpr auto kCharacters = KeyRoute::kCharacters;
constexpr auto kAccelerator = KeyRoute::kAccelerator;

// Ctrl with a letter or bracket gives that key's control code whatever its case (c gives 0x03, V
// gives 0x16, ] gives 0x1d), while Ctrl with a digit gives none. Enter gives CR and Ctrl+Enter LF.
// Backspace gives BS and Ctrl+Backspace DEL. Alt with Enter makes no character, and Ctrl with Alt
// is left to the input event. Each test is named after its case, so the names use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, MapKeyDownTest,
    ::testing::Values(
        KeyCase{"enter", {"Enter"}, kCharacters, "\r"},
        KeyCase{"ctrl_enter", {"Enter", true}, kCharacters, "\n"},
        KeyCase{"backspace", {"Backspace"}, kCharacters, "\b"},
        KeyCase{"ctrl_backspace", {"Backspace", true}, kCharacters, "\x7f"},
        KeyCase{"escape", {"Escape"}, kCharacters, "\x1b"},
        KeyCase{"ctrl_c", {"c", true}, kCharacters, "\x03"},
        KeyCase{"ctrl_shift_v", {"V", true}, kCharacters, "\x16"},
        KeyCase{"ctrl_z", {"z", true}, kCharacters, "\x1a"},
        KeyCase{"ctrl_bracket", {"]", true}, kCharacters, "\x1d"},
        KeyCase{"ctrl_digit_makes_none", {"5", true}, kEditing, ""},
        // Printable keys come as input afterwards; these make nothing at the key press.
        KeyCase{"digit", {"5"}, kEditing, ""}, KeyCase{"letter", {"a"}, kEditing, ""},
        KeyCase{"arrow", {"ArrowLeft"}, kEditing, ""}, KeyCase{"tab", {"Tab"}, kEditing, ""},
        KeyCase{"delete", {"Delete"}, kEditing, ""},
        KeyCase{"alt_digit", {"5", false, true}, kAccelerator, ""},
        KeyCase{"alt_enter_no_character", {"Enter", false, true}, kEditing, ""},
        KeyCase{"altgr_types_as_input", {"@", true, true}, kEditing, ""},
        KeyCase{"command_v_is_a_paste", {"v", false, false, true}, kEditing, ""},
        KeyCase{"composing", {"Enter", false, false, false, true}, kEditing, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Text passes through as its UTF-8 bytes ("é" gives the two bytes c3 a9). A control character
// anywhere in it (tab, newline or DEL) makes InputCodes give nothing at all.
TEST(InputCodes, TextBytesOrNothingForAControlCharacter) {
  EXPECT_EQ(InputCodes("2"), "2");
  EXPECT_EQ(InputCodes("2.10"), "2.10");
  EXPECT_EQ(InputCodes("é"), "\xc3\xa9");
  EXPECT_EQ(InputCodes("a\tb"), "");
  EXPECT_EQ(InputCodes("1\n"), "");
  EXPECT_EQ(InputCodes("\x7f"), "");
}

}  // namespace
}  // namespace payout::platform::web

// The 8-bit codes the key filter sees for typed characters. Under wine's default locale for the C
// locale (en-US) the ANSI code page is 1252.
#include "platform/win32/key_map.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace payout::platform::win32 {
namespace {

TEST(AnsiKeyCode, AsciiUnchangedOthersByTheCodePage) {
  ASSERT_EQ(GetACP(), 1252u) << "the table below is for code page 1252";
  struct Case {
    wchar_t typed;
    std::optional<std::uint8_t> code;
  };
  const Case cases[] = {
      {L'7', 0x37},
      {L'.', 0x2E},
      {L'\r', 13},
      {L'\b', 8},
      {0x1B, 27},
      {0x03, 3},
      {L'a', 'a'},
      {L'\u00E9', 0xE9},          // é is in the code page
      {L'\u20AC', 0x80},          // so is the euro sign, at 0x80
      {L'\u8D54', std::nullopt},  // 赔 is not
      {L'\u0661', std::nullopt},  // an Arabic-Indic one: no best-fit digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiKeyCode(c.typed), c.code) << "U+" << std::hex << static_cast<int>(c.typed);
  }
}

}  // namespace
}  // namespace payout::platform::win32

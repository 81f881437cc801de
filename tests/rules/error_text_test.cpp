/*
 * Checks when ErrorBoxText adds a full stop. A message gets one only when its last byte sorts
 * above '.', taking high UTF-8 bytes as above. Space, '!', ')', ',', '-' and '.' itself leave it
 * as it is, and an empty message stays empty.
 */
#include "rules/error_text.h"

#include <gtest/gtest.h>

namespace payout {
namespace {

TEST(ErrorBoxText, FullStopWhenTheLastCharacterSortsAfterThePoint) {
  const std::pair<const char*, const char*> cases[] = {
      {"'abc' is not a valid floating point value", "'abc' is not a valid floating point value."},
      {"ends in a digit 7", "ends in a digit 7."},
      {"slash/", "slash/."},
      {"colon:", "colon:."},
      {"question?", "question?."},
      {"\xe9\x94\x99\xe8\xaf\xaf", "\xe9\x94\x99\xe8\xaf\xaf."},  // ends in a Chinese character
      {"done.", "done."},
      {"space ", "space "},
      {"bang!", "bang!"},
      {"paren)", "paren)"},
      {"comma,", "comma,"},
      {"dash-", "dash-"},
      {"", ""},
  };
  // Streaming the message names the failing row, since every row runs in this one test.
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

}  // namespace
}  // namespace payout

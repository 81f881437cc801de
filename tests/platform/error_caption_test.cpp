// The error box's caption: the application title, cut to 255 bytes on a character boundary.
#include "platform/error_caption.h"

#include <gtest/gtest.h>

#include <string>

namespace payout::platform {
namespace {

TEST(ErrorBoxCaption, AtMost255BytesOfWholeCharacters) {
  // 1 + 100 * 3 bytes: cut after the last whole character within 255 bytes.
  std::string title = "a";
  for (int i = 0; i < 100; ++i) title += "赔";
  const std::string caption = ErrorBoxCaption(title);
  EXPECT_EQ(caption.size(), 253u);
  EXPECT_EQ(caption, title.substr(0, 253));
  EXPECT_EQ(ErrorBoxCaption("赔付率工具-ByQuorvel"), "赔付率工具-ByQuorvel");
}

TEST(ErrorBoxCaption, CutsOnlyWhatIsTooLong) {
  struct Case {
    const char* name;
    std::string title, caption;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"255 bytes stay", std::string(255, 'a'), std::string(255, 'a')},
      {"256 bytes lose one", std::string(256, 'a'), std::string(255, 'a')},
      {"300 bytes", std::string(300, 'a'), std::string(255, 'a')},
      {"a character that would end at byte 257", std::string(254, 'a') + "赔",
       std::string(254, 'a')},
      {"a character that ends at byte 255 stays", std::string(252, 'a') + "赔" + "b",
       std::string(252, 'a') + "赔"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxCaption(c.title), c.caption) << c.name;
}

}  // namespace
}  // namespace payout::platform

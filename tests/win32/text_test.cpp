// The texts between the system's UTF-16 controls and the UTF-8 box texts.
#include "platform/win32/text.h"

#include <gtest/gtest.h>

namespace payout::platform::win32 {
namespace {

TEST(Text, Utf8AndUtf16RoundTrip) {
  const std::string title = "赔付率工具-ByQuorvel";
  EXPECT_EQ(Widen(title), L"赔付率工具-ByQuorvel");
  EXPECT_EQ(Narrow(Widen(title)), title);
  EXPECT_EQ(Narrow(L""), "");
  EXPECT_EQ(Widen("0.895"), L"0.895");
}

}  // namespace
}  // namespace payout::platform::win32

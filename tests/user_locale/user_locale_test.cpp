/*
 * Tests that ReadLocaleNumberFormat reports a point for the C locale and for an unknown locale
 * name, and that reading it leaves the process's numeric locale unchanged. On Windows it compares
 * against the one-character separator given in PAYOUT_EXPECTED_SEPARATOR.
 */
#include "user_locale/user_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace payout {
namespace {

#ifndef _WIN32
// Sets one environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // An empty saved value means the destructor unsets the variable, so one that was set but empty
    // ends up unset.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) {
      unsetenv(name_);
    } else {
      setenv(name_, old_.c_str(), 1);
    }
  }

 private:
  const char* name_;
  std::string old_;
};

TEST(ReadLocaleNumberFormat, PointForTheCLocaleAndForAnUnknownOne) {
  {
    ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(ReadLocaleNumberFormat().decimal_separator, '.');
  }
  {
    ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(ReadLocaleNumberFormat().decimal_separator, '.');
  }
}

TEST(ReadLocaleNumberFormat, LeavesTheGlobalLocaleAlone) {
  // Copied into a string because later setlocale calls may overwrite the buffer the returned
  // pointer refers to.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ScopedEnv all("LC_ALL", "C.UTF-8");
  ReadLocaleNumberFormat();
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}
#else
// The user's locale of the run, as ctest sets it through wine: "." or ",".
TEST(ReadLocaleNumberFormat, FollowsTheUserLocale) {
  const char* expected = std::getenv("PAYOUT_EXPECTED_SEPARATOR");
  // Anything but exactly one character skips the test rather than failing it.
  if (!expected || std::strlen(expected) != 1) GTEST_SKIP() << "no expected separator given";
  EXPECT_EQ(ReadLocaleNumberFormat().decimal_separator, expected[0]);
}
#endif

}  // namespace
}  // namespace payout

// The terminal command's contract, through the real binary.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace payout {
namespace {

using testing::LastLine;
using testing::RunProgram;

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;
  const char* err_last_line;  // the last line of stderr, or nullptr to ignore it
};

class PayoutcalcTest : public ::testing::TestWithParam<CliCase> {};

TEST_P(PayoutcalcTest, ExitStatusAndStreams) {
  const CliCase& c = GetParam();
  // A pinned locale: the separator must not depend on the machine.
  const auto result = RunProgram(PAYOUTCALC, c.args, "", {"LC_ALL=C"});
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_EQ(result.out, c.out);
  if (c.err_last_line != nullptr) {
    EXPECT_EQ(LastLine(result.err), c.err_last_line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contract, PayoutcalcTest,
    ::testing::Values(
        CliCase{"rate", {"rate", "2.10", "3.20", "3.40"}, 0, "0.9235\n", ""},
        CliCase{"rate_narrowed", {"rate", "1.60", "3.15", "3.80"}, 0, "0.8295\n", ""},
        CliCase{"convert",
                {"convert", "0.9235", "0.895", "2.10", "3.20", "3.40"},
                0,
                "2.035 3.101 3.295\n",
                ""},
        CliCase{"convert_not_narrowed",
                {"convert", "0.9000", "0.895", "1.35", "2", "3"},
                0,
                "1.343 1.989 2.983\n",
                ""},
        CliCase{"quote", {"quote", "2.10", "3.20", "3.40"}, 0, "0.9235\n2.035 3.101 3.295\n", ""},
        CliCase{"quote_from_shown_rate",
                {"quote", "1.80", "3.50", "3.40", "0.895"},
                0,
                "0.8808\n1.829 3.556 3.455\n",
                ""},
        CliCase{"separator_option",
                {"--separator", ",", "quote", "2,10", "3,20", "3,40", "0,9"},
                0,
                "0,9235\n2,047 3,119 3,313\n",
                ""},
        CliCase{"not_a_number",
                {"rate", "abc", "3", "4"},
                1,
                "",
                "'abc' is not a valid floating point value."},
        CliCase{"blanks_quoted_exactly",
                {"rate", "2 ", "3", "4 x"},
                1,
                "",
                "'4 x' is not a valid floating point value."},
        CliCase{"zero_divide", {"rate", "0.", "3", "4"}, 1, "", "Floating point division by zero."},
        CliCase{"overflow", {"rate", "1e39", "3", "4"}, 1, "", "Floating point overflow."},
        CliCase{"invalid_op",
                {"convert", "0.0000", "0.895", "0", "3", "4"},
                1,
                "",
                "Invalid floating point operation."},
        CliCase{"empty_rate",
                {"convert", "", "0.895", "2", "3", "4"},
                1,
                "",
                "'' is not a valid floating point value."},
        CliCase{"quote_error_prints_nothing",
                {"quote", "2", "3", "4", "x"},
                1,
                "",
                "'x' is not a valid floating point value."},
        CliCase{"refused", {"rate", "2", "-3", "4"}, 3, "", nullptr},
        CliCase{"negative_argument_is_a_box_text", {"rate", "-1", "2", "3"}, 3, "", nullptr},
        CliCase{"empty_box", {"quote", "", "2", "3"}, 3, "", nullptr},
        CliCase{"no_command", {}, 2, "", nullptr},
        CliCase{"unknown_command", {"rates", "1", "2", "3"}, 2, "", nullptr},
        CliCase{"too_few", {"rate", "1", "2"}, 2, "", nullptr},
        CliCase{"too_many", {"convert", "1", "2", "3", "4", "5", "6"}, 2, "", nullptr},
        CliCase{"option_after_command_is_a_box_text",
                {"rate", "--separator", ",", "2"},
                3,
                "",
                nullptr},
        CliCase{"long_separator", {"--separator", ",,", "rate", "2", "3", "4"}, 2, "", nullptr},
        CliCase{"digit_separator", {"--separator", "5", "rate", "2", "3", "4"}, 2, "", nullptr},
        CliCase{"unknown_option", {"--frobnicate", "rate", "2", "3", "4"}, 2, "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Payoutcalc, RefusalNamesTheBox) {
  const auto result = RunProgram(PAYOUTCALC, {"rate", "2", "3", ".5"});
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("Edit3"), std::string::npos) << result.err;
}

TEST(Payoutcalc, HelpAndVersion) {
  const auto help = RunProgram(PAYOUTCALC, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"rate", "convert", "quote", "--separator", "Exit status"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const auto version = RunProgram(PAYOUTCALC, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("payoutcalc ") + PAYOUT_VERSION + "\n");
}

// A locale whose decimal symbol is the comma, compiled into a private directory.
TEST(Payoutcalc, SeparatorFollowsTheLocale) {
  char dir[] = "/tmp/payoutcalc-locale-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/de_DE.UTF-8";
  const auto made = RunProgram("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8", path});
  if (made.status != 0) GTEST_SKIP() << "no de_DE locale source (package locales)";
  const std::vector<std::string> env = {std::string("LOCPATH=") + dir, "LC_ALL=de_DE.UTF-8"};
  const auto comma = RunProgram(PAYOUTCALC, {"quote", "2,10", "3,20", "3,40", "0,895"}, "", env);
  EXPECT_EQ(comma.status, 0) << comma.err;
  EXPECT_EQ(comma.out, "0,9235\n2,035 3,101 3,295\n");
  // The default target is written with the locale's separator.
  const auto fallback = RunProgram(PAYOUTCALC, {"quote", "2,10", "3,20", "3,40"}, "", env);
  EXPECT_EQ(fallback.status, 0) << fallback.err;
  EXPECT_EQ(fallback.out, comma.out);
  // An explicit separator wins over the locale.
  const auto option =
      RunProgram(PAYOUTCALC, {"--separator", ".", "rate", "2.1", "3.2", "3.4"}, "", env);
  EXPECT_EQ(option.out, "0.9235\n");
  RunProgram("/bin/rm", {"-rf", dir});
}

TEST(Payoutcalc, ChineseTextIsQuotedIntact) {
  const std::string win = "\xe8\x83\x9c";  // sorts after "0", is no number
  const auto result = RunProgram(PAYOUTCALC, {"rate", win, "3", "4"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(LastLine(result.err), "'" + win + "' is not a valid floating point value.");
}

}  // namespace
}  // namespace payout

// The terminal command's contract, through the real binary.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "box_table.h"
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

#ifdef PAYOUT_BOX_TABLE
// The box commands' cases that the library's and the packages' tests read too
// (tests/tables/box_commands.tsv), through the program.
TEST(Payoutcalc, SharedBoxTable) {
  std::vector<std::string> lines;
  const std::vector<testing::BoxRow> table = testing::ReadBoxTable(PAYOUT_BOX_TABLE, &lines);
  int rows = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const testing::BoxRow& row = table[i];
    const std::string &name = row.name, &command = row.command, &kind = row.kind,
                      &output = row.output;
#ifdef PAYOUT_UNDER_TEST_IS_WINDOWS
    // A tab or a character beyond ASCII reaches a Windows program through its code page.
    const std::string& line = lines[i];
    if (line.find("\\t") != std::string::npos ||
        std::any_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; })) {
      continue;
    }
#endif
    std::vector<std::string> args{"--separator", row.separator, command, "--"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const auto result = RunProgram(PAYOUTCALC, args, "", {"LC_ALL=C"});
    ++rows;
    if (kind == "ok") {
      EXPECT_EQ(result.status, 0) << name << ": " << result.err;
      // quote writes the rate on a line of its own.
      std::string out = output + "\n";
      if (command == "quote") out[out.find(' ')] = '\n';
      EXPECT_EQ(result.out, out) << name;
    } else if (kind == "refused") {
      EXPECT_EQ(result.status, 3) << name;
      EXPECT_EQ(LastLine(result.err), "refused: " + output + " does not sort after \"0\"") << name;
    } else {
      EXPECT_EQ(result.status, 1) << name;
      std::string shown = output;  // control bytes as the terminal shows them
      for (std::size_t at; (at = shown.find('\t')) != std::string::npos;) {
        shown.replace(at, 1, "\\x09");
      }
      EXPECT_EQ(LastLine(result.err), shown) << name;
    }
  }
  EXPECT_GT(rows, 40);
}
#endif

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
  EXPECT_EQ(version.out, std::string("payoutcalc ") + PAYOUT_VERSION +
                             "\n80-bit extended: " + PAYOUT_ARITHMETIC + "\n");
}

// A locale whose decimal symbol is the comma, compiled into a private directory.
TEST(Payoutcalc, SeparatorFollowsTheLocale) {
  char dir[] = "/tmp/payoutcalc-locale-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Removed however the test ends, a skip included.
  struct RemovedAtEnd {
    const char* path;
    ~RemovedAtEnd() { std::filesystem::remove_all(path); }
  } removed{dir};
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
}

TEST(Payoutcalc, ChineseTextIsQuotedIntact) {
  const std::string win = "\xe8\x83\x9c";  // sorts after "0", is no number
  const auto result = RunProgram(PAYOUTCALC, {"rate", win, "3", "4"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(LastLine(result.err), "'" + win + "' is not a valid floating point value.");
}

// A child that does not read its input must fail its test, not end the test program.
const auto kIgnoreBrokenPipe = signal(SIGPIPE, SIG_IGN);

// payoutcalc with its arguments under a shell line: "$0" is the program, "$@" the arguments.
testing::RunResult RunInShell(const std::string& line, const std::vector<std::string>& args,
                              const std::string& input = "") {
  std::vector<std::string> shell_args = {"-c", line, PAYOUTCALC};
  shell_args.insert(shell_args.end(), args.begin(), args.end());
  return RunProgram("/bin/sh", shell_args, input, {"LC_ALL=C"});
}

// Output that cannot be written is an error, for every command and the final flush alike.
TEST(Payoutcalc, WriteErrorsEndWithStatusTwo) {
  const std::vector<std::vector<std::string>> commands = {
      {"rate", "2.1", "3.2", "3.4"},
      {"convert", "0.9235", "0.895", "2.10", "3.20", "3.40"},
      {"quote", "2.1", "3.2", "3.4"},
      {"batch"},
      {"market", "2.1", "3.2", "3.4"},
      {"market", "--json", "2.1", "3.2", "3.4"},
      {"reprice", "0.95", "2.1", "3.2", "3.4"},
      {"market-batch", "0.95"},
      {"--help"},
      {"--version"},
      {"rate", "--help"},
      {"market-batch", "--help"}};
  struct Sink {
    const char* redirection;
    const char* reason;
  };
  for (const Sink sink :
       {Sink{">/dev/full", "No space left on device"}, Sink{">&-", "Bad file descriptor"}}) {
    for (const auto& command : commands) {
      const auto result =
          RunInShell(std::string("exec \"$0\" \"$@\" ") + sink.redirection, command, "2,3,4\n");
      EXPECT_EQ(result.status, 2) << command[0] << " " << sink.redirection;
      EXPECT_EQ(result.err, std::string("payoutcalc: write error: ") + sink.reason + "\n")
          << command[0] << " " << sink.redirection;
    }
  }
}

// Endless input into a failing output: the batch stops at once instead of reading on.
TEST(Payoutcalc, BatchesStopAtTheFirstFailedWrite) {
  for (const char* command : {"batch", "market-batch 0.95"}) {
    const std::string cmd = std::string("timeout 20 \"$0\" ") + command;
    const auto full = RunInShell("yes 2.1,3.2,3.4 2>/dev/null | " + cmd + " >/dev/full", {});
    EXPECT_EQ(full.status, 2) << command;
    EXPECT_EQ(LastLine(full.err), "payoutcalc: write error: No space left on device") << command;
    // A reader that goes away, with SIGPIPE ignored as some shells and services do.
    const auto pipe = RunInShell("trap '' PIPE; { yes 2.1,3.2,3.4 2>/dev/null | " + cmd +
                                     "; echo \"status $?\" >&2; } | head -c 1 >/dev/null",
                                 {});
    EXPECT_EQ(pipe.err, "payoutcalc: write error: Broken pipe\nstatus 2\n") << command;
  }
}

// The peak memory in kilobytes of a shell line run from a fresh process, so that no earlier
// child of the test counts; and the line's exit status.
std::pair<long, int> PeakKilobytes(const std::string& line) {
  int report[2];
  if (pipe(report) != 0) return {-1, -1};
  const pid_t pid = fork();
  if (pid == 0) {
    const int status = RunInShell(line, {}).status;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long result[2] = {usage.ru_maxrss, status};
    _exit(write(report[1], result, sizeof result) == sizeof result ? 0 : 1);
  }
  close(report[1]);
  long result[2] = {-1, -1};
  if (read(report[0], result, sizeof result) != sizeof result) result[0] = -1;
  close(report[0]);
  waitpid(pid, nullptr, 0);
  return {result[0], static_cast<int>(result[1])};
}

// A record without end neither grows memory nor aborts: the run stops at the limit.
TEST(Payoutcalc, BatchesRefuseAnEndlessRecordInFlatMemory) {
  for (const std::string command : {"batch", "market-batch"}) {
    const std::string args = command == "batch" ? "" : " 0.95";
    const auto result = RunInShell(
        "head -c 8M /dev/zero 2>/dev/null | \"$0\" " + command + args + " >/dev/null", {});
    EXPECT_EQ(result.status, 2) << command;
    EXPECT_EQ(result.err,
              "payoutcalc: " + command + ": line 1: the record is longer than 1048576 bytes\n");
    // 256 MiB in, a few MiB of buffers kept: far below the input, sanitizers or not.
    const auto [kilobytes, status] = PeakKilobytes("head -c 256M /dev/zero 2>/dev/null | \"$0\" " +
                                                   command + args + " 2>/dev/null");
    EXPECT_EQ(status, 2) << command;
    EXPECT_LT(kilobytes, 100 * 1024) << command;
  }
}

// Every command answers --help; a leading -- makes the next word an argument.
TEST(Payoutcalc, EveryCommandHasHelpAndDoubleDash) {
  for (const char* command :
       {"rate", "convert", "quote", "batch", "market", "reprice", "market-batch"}) {
    const auto help = RunProgram(PAYOUTCALC, {command, "--help"});
    EXPECT_EQ(help.status, 0) << command << help.err;
    EXPECT_EQ(help.out.rfind("Usage: payoutcalc ", 0), 0U) << help.out;
    EXPECT_NE(help.out.find(std::string(" ") + command + " "), std::string::npos) << help.out;
  }
  EXPECT_EQ(RunProgram(PAYOUTCALC, {"rate", "--", "--help", "3", "4"}).status, 3);
  const auto file = RunProgram(PAYOUTCALC, {"batch", "--", "--help"});
  EXPECT_EQ(file.status, 2);
  EXPECT_EQ(file.err, "payoutcalc: batch: cannot open --help: No such file or directory\n");
}

// The overview lists each command by the first line of its own usage, so the two never differ;
// and the default target the quote usage names is the one quote takes.
TEST(Payoutcalc, OverviewListsEachCommandsUsageLine) {
  const std::string overview = RunProgram(PAYOUTCALC, {"--help"}).out;
  for (const char* command :
       {"rate", "convert", "quote", "batch", "market", "reprice", "market-batch"}) {
    const std::string usage = RunProgram(PAYOUTCALC, {command, "--help"}).out;
    std::string line = usage.substr(0, usage.find('\n'));
    for (const std::string prefix : {"Usage: payoutcalc ", "[OPTIONS] "}) {
      if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    }
    EXPECT_EQ(line.rfind(std::string(command) + " ", 0), 0U) << line;
    EXPECT_NE(overview.find("\n  " + line + "\n"), std::string::npos) << line << "\n" << overview;
  }
  const std::string quote = RunProgram(PAYOUTCALC, {"quote", "--help"}).out;
  EXPECT_NE(quote.find("(default 0.895,"), std::string::npos) << quote;
  EXPECT_EQ(RunProgram(PAYOUTCALC, {"quote", "2", "3", "4"}).out,
            RunProgram(PAYOUTCALC, {"quote", "2", "3", "4", "0.895"}).out);
}

// Messages show every byte of the text they quote, control bytes spelt out wherever they stand.
TEST(Payoutcalc, MessagesShowControlBytes) {
  const auto result = RunProgram(PAYOUTCALC, {"rate",
                                              "2\x01"
                                              "5\x7f",
                                              "3", "4"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "'2\\x015\\x7f' is not a valid floating point value.\n");
}

}  // namespace
}  // namespace payout

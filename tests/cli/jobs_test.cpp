// The batch commands on several threads give exactly what one gives: the output bytes, the
// messages and the exit status, read from a pipe (short reads) and from a file (full ones).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"

namespace payout {
namespace {

using testing::RunProgram;
using testing::RunResult;

// A child that refuses its options before reading must fail its test, not end the test program.
const auto kIgnoreBrokenPipe = signal(SIGPIPE, SIG_IGN);

// Good, refused and failing records; quoted fields with line ends, doubled quotes, CRLF,
// empty lines, a wrong field count and a record that looks like a header but is not first.
constexpr const char* kMixed =
    "2.10,3.20,3.40\n"
    "0,x,y\r\n"
    "\"1.80\",\"3.5\"\"\",3.40,0.895\n"
    "\r\n\n"
    "\"2\n.5\",3,4\r\n"
    "1.5,\"4,2\",6.5,0.9\n"
    "win,draw,loss\n"
    "2,3\n"
    "\"a\r\nb\",\"\",\"\"\"\"\n"
    "1.01,30,50,0.95\r\n";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct Command {
  const char* name;
  std::vector<std::string> args;  // after the jobs option
};

struct JobsCase {
  const char* name;
  std::string input;
};

class JobsTest : public ::testing::TestWithParam<JobsCase> {};

// Runs `command` over `input` with --jobs 1 and --jobs 4, through a pipe and from a file.
void ExpectSameForAnyJobs(const Command& command, const std::string& input) {
  char path[] = "/tmp/payout_jobs_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fd);
  auto run = [&](const char* jobs, bool from_file) {
    std::vector<std::string> args{command.name, "--jobs", jobs};
    args.insert(args.end(), command.args.begin(), command.args.end());
    if (from_file) args.push_back(path);
    return RunProgram(PAYOUTCALC, args, from_file ? "" : input, {"LC_ALL=C"});
  };
  for (const bool from_file : {false, true}) {
    const RunResult one = run("1", from_file);
    const RunResult four = run("4", from_file);
    const char* how = from_file ? " from a file" : " through a pipe";
    EXPECT_EQ(one.status, four.status) << command.name << how;
    EXPECT_EQ(one.err, four.err) << command.name << how;
    EXPECT_TRUE(one.out == four.out) << command.name << how << ": outputs of " << one.out.size()
                                     << " and " << four.out.size() << " bytes";
    // The run said something, so the equality says something.
    EXPECT_GT(one.out.size() + one.err.size(), 0U) << command.name << how;
  }
  std::remove(path);
}

TEST_P(JobsTest, Batch) { ExpectSameForAnyJobs({"batch", {}}, GetParam().input); }

TEST_P(JobsTest, MarketBatch) {
  ExpectSameForAnyJobs({"market-batch", {"0.95"}}, GetParam().input);
}

TEST_P(JobsTest, MarketBatchWithHeaderAndId) {
  ExpectSameForAnyJobs({"market-batch", {"--header", "--id", "--round", "2", "0.95"}},
                       GetParam().input);
}

const std::string kLong = Repeat(kMixed, 25000);  // 2.9 MB: many blocks

INSTANTIATE_TEST_SUITE_P(
    Inputs, JobsTest,
    ::testing::Values(
        JobsCase{"long_mixed", "\xEF\xBB\xBFWin,Draw,Loss\r\n" + kLong},
        JobsCase{"last_record_without_line_end", kLong + "2,3,4"},
        // The fault far into the input: the line it names is counted across the blocks.
        JobsCase{"malformed_late", kLong + "2,3\"x\",4\n" + kMixed},
        JobsCase{"unterminated_quote_late", kLong + "2,\"3,4\n" + kMixed},
        JobsCase{"record_over_the_limit_late",
                 kLong + "2,\"" + Repeat("3\n", 600000) + "\",4\n" + kMixed},
        // The header in a later block than the first: only empty lines come before it.
        JobsCase{"header_after_many_empty_lines", Repeat("\n", 600000) + "win,draw,loss\n" + kLong},
        JobsCase{"empty", ""}, JobsCase{"only_a_header", "win,draw,loss\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Jobs, MalformedRecordNamesItsLine) {
  const std::string input = kLong + "2,3\"x\",4\n";
  const auto line = std::count(kLong.begin(), kLong.end(), '\n') + 1;
  for (const char* jobs : {"1", "4"}) {
    const RunResult result = RunProgram(PAYOUTCALC, {"batch", "--jobs", jobs}, input);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "payoutcalc: batch: line " + std::to_string(line) +
                              ": a quote inside an unquoted field\n");
  }
}

TEST(Jobs, ReadErrorsAndBadValues) {
  for (const char* command : {"batch", "market-batch"}) {
    std::vector<std::string> one{command, "--jobs", "1"}, four{command, "--jobs=4"};
    if (std::string(command) == "market-batch") one.push_back("0.95"), four.push_back("0.95");
    one.push_back("/");
    four.push_back("/");
    const RunResult a = RunProgram(PAYOUTCALC, one), b = RunProgram(PAYOUTCALC, four);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
    for (const char* bad : {"0", "x", "", "1025", "-1"}) {
      EXPECT_EQ(RunProgram(PAYOUTCALC, {command, "--jobs", bad, "0.95"}, "2,3,4\n").status, 2)
          << command << " --jobs " << bad;
    }
  }
}

}  // namespace
}  // namespace payout

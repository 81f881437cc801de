// payoutcalc batch through the real binary: CSV records in, one quote per record out.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace payout {
namespace {

using testing::RunProgram;

// A child that stops reading early must fail its test, not end the test program.
const auto kIgnoreBrokenPipe = signal(SIGPIPE, SIG_IGN);

// Written first on every run, empty input included. Each record then gives back its input fields,
// the target, the rate, the three converted odds and the error cell.
constexpr const char* kHeader =
    "win,draw,loss,target,rate,win_at_target,draw_at_target,loss_at_target,error\n";

// LC_ALL=C gives the program '.' as its decimal symbol unless --separator overrides it; the
// options go before the command name.
testing::RunResult Batch(const std::string& input, std::vector<std::string> options = {}) {
  options.push_back("batch");
  return RunProgram(PAYOUTCALC, options, input, {"LC_ALL=C"});
}

// One row of the table: options put before 'batch', the input bytes, the expected exit status, and
// the expected output below the header.
struct BatchCase {
  const char* name;
  std::vector<std::string> options;
  std::string input;
  int status;
  std::string records;  // the output after the header line
  // The delimiter the header is expected in; rows that change it, by --delimiter or by a decimal
  // comma, give it here.
  char delimiter = ',';
};

class BatchTest : public ::testing::TestWithParam<BatchCase> {};

// Swaps each ',' in kHeader for the row's delimiter, then compares the whole output at once,
// header and every record byte for byte.
TEST_P(BatchTest, Records) {
  const BatchCase& c = GetParam();
  const auto result = Batch(c.input, c.options);
  EXPECT_EQ(result.status, c.status) << result.err;
  std::string header = kHeader;
  for (char& ch : header) ch = ch == ',' ? c.delimiter : ch;
  EXPECT_EQ(result.out, header + c.records);
}

// Status 0 when every record is answered, 1 when any record is refused, fails or has the wrong
// field count, and 2 when the CSV cannot be read, which keeps the records already answered. A
// header is skipped only as the first record. The convert step reads the written rate, so
// 0.00001,2,3 shows 0.0000 and then divides by zero, and with target 0 it is 0/0, an invalid
// operation. A cell that holds the delimiter is written quoted.
INSTANTIATE_TEST_SUITE_P(
    Records, BatchTest,
    ::testing::Values(
        BatchCase{"good_with_and_without_target",
                  {},
                  "2.10,3.20,3.40\n1.80,3.50,3.40,0.895\n2.10,3.20,3.40,0.9\n",
                  0,
                  "2.10,3.20,3.40,0.895,0.9235,2.035,3.101,3.295,\n"
                  "1.80,3.50,3.40,0.895,0.8808,1.829,3.556,3.455,\n"
                  "2.10,3.20,3.40,0.9,0.9235,2.047,3.119,3.313,\n"},
        BatchCase{"header_any_case_crlf_and_no_final_break",
                  {},
                  "WiN,Draw,Loss\r\n2.10,3.20,3.40\r\n1.60,3.15,3.80",
                  0,
                  "2.10,3.20,3.40,0.895,0.9235,2.035,3.101,3.295,\n"
                  "1.60,3.15,3.80,0.895,0.8295,1.726,3.399,4.100,\n"},
        BatchCase{"header_only_first",
                  {},
                  "2,3,4\nwin,draw,loss\n",
                  1,
                  "2,3,4,0.895,0.9231,1.939,2.909,3.878,\n"
                  "win,draw,loss,0.895,,,,,'win' is not a valid floating point value.\n"},
        BatchCase{"refused_each_box",
                  {},
                  "0,x,y\n2,.5,3\n2,3, 4\n",
                  1,
                  "0,x,y,0.895,,,,,refused: Edit1\n"
                  "2,.5,3,0.895,,,,,refused: Edit2\n"
                  "2,3, 4,0.895,,,,,refused: Edit3\n"},
        // Compute errors leave every output empty; a convert error keeps the rate shown.
        BatchCase{"each_error_kind",
                  {},
                  "abc,3,4\n0.,3,4\n1e39,3,4\n0.00001,2,3\n0.00001,2,3,0\n2,3,4,\n2,3,4,x\n",
                  1,
                  "abc,3,4,0.895,,,,,'abc' is not a valid floating point value.\n"
                  "0.,3,4,0.895,,,,,Floating point division by zero.\n"
                  "1e39,3,4,0.895,,,,,Floating point overflow.\n"
                  "0.00001,2,3,0.895,0.0000,,,,Floating point division by zero.\n"
                  "0.00001,2,3,0,0.0000,,,,Invalid floating point operation.\n"
                  "2,3,4,,0.9231,,,,'' is not a valid floating point value.\n"
                  "2,3,4,x,0.9231,,,,'x' is not a valid floating point value.\n"},
        BatchCase{"quoted_fields_in_and_out",
                  {},
                  "\"2.10\",\"3.20\",\"3.40\"\n\"1,5\",2,3\n\"a\"\"b\",2,3\n\"2\r\n\",3,4\n",
                  1,
                  "2.10,3.20,3.40,0.895,0.9235,2.035,3.101,3.295,\n"
                  "\"1,5\",2,3,0.895,,,,,\"'1,5' is not a valid floating point value.\"\n"
                  "\"a\"\"b\",2,3,0.895,,,,,\"'a\"\"b' is not a valid floating point value.\"\n"
                  "\"2\r\n\",3,4,0.895,,,,,\"'2\r\n' is not a valid floating point value.\"\n"},
        BatchCase{"wrong_field_counts_keep_their_place",
                  {},
                  "2,3\n\n1,2,3,4,5\n2,3,4\n",
                  1,
                  "2,3,,0.895,,,,,\"expected 3 or 4 fields, found 2\"\n"
                  "1,2,3,4,,,,,\"expected 3 or 4 fields, found 5\"\n"
                  "2,3,4,0.895,0.9231,1.939,2.909,3.878,\n"},
        BatchCase{"decimal_comma_takes_semicolons",
                  {"--separator", ","},
                  "2,10;3,20;3,40;0,895\n2,10;3,20;3,40\n",
                  0,
                  "2,10;3,20;3,40;0,895;0,9235;2,035;3,101;3,295;\n"
                  "2,10;3,20;3,40;0,895;0,9235;2,035;3,101;3,295;\n",
                  ';'},
        BatchCase{"delimiter_option",
                  {"--delimiter", ";"},
                  "2.10;3.20;3.40\n",
                  0,
                  "2.10;3.20;3.40;0.895;0.9235;2.035;3.101;3.295;\n",
                  ';'},
        // A digit as the delimiter: the default target and the cells that hold it are quoted.
        BatchCase{"delimiter_in_the_cells",
                  {"--delimiter", "5"},
                  "2.1053.2053.40\n2.1053.2053.4050.9\n",
                  0,
                  "2.1053.2053.405\"0.895\"5\"0.9235\"5\"2.035\"53.1015\"3.295\"5\n"
                  "2.1053.2053.4050.95\"0.9235\"52.04753.11953.3135\n",
                  '5'},
        BatchCase{"delimiter_equal_to_separator",
                  {"--separator", ","},
                  "\"2,10\";3,20;3,40;0,9\n",
                  0,
                  "2,10;3,20;3,40;0,9;0,9235;2,047;3,119;3,313;\n",
                  ';'},
        BatchCase{"unterminated_quote_keeps_earlier_records",
                  {},
                  "2,3,4\n\"2,3,4\n5,6,7\n",
                  2,
                  "2,3,4,0.895,0.9231,1.939,2.909,3.878,\n"},
        BatchCase{"empty_input", {}, "", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Batch, MalformedCsvNamesTheLine) {
  struct Row {
    std::string input;
    std::string message;
  };
  for (const Row& row : {Row{"2,3,4\r\n\"2,3,4\n5,6,7\n", "line 2: unterminated quoted field"},
                         Row{"2,3,4\n\"a\nb\",3,4\n2,3\"4\n", "line 4: a quote inside"},
                         Row{"\"2\"x,3,4\n", "line 1: text after a closing quote"}}) {
    const auto result = Batch(row.input);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
  }
}

// A path is read as a file and '-' as standard input, with the same output. A missing file, two
// paths, or a quote as the delimiter each give status 2.
TEST(Batch, FilesAndUsage) {
  char path[] = "/tmp/payoutcalc-batch-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "2,3,4\n", 6), 6);
  close(fd);
  const auto file = RunProgram(PAYOUTCALC, {"batch", path});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, std::string(kHeader) + "2,3,4,0.895,0.9231,1.939,2.909,3.878,\n");
  const auto dash = RunProgram(PAYOUTCALC, {"batch", "-"}, "2,3,4\n");
  EXPECT_EQ(dash.out, file.out);
  unlink(path);

  EXPECT_EQ(RunProgram(PAYOUTCALC, {"batch", path}).status, 2);  // gone now
  EXPECT_EQ(RunProgram(PAYOUTCALC, {"batch", "a", "b"}).status, 2);
  EXPECT_EQ(RunProgram(PAYOUTCALC, {"--delimiter", "\"", "batch"}, "2,3,4\n").status, 2);
}

// Records spread over several reads: fields, quotes and CRLF cut at many read boundaries.
TEST(Batch, LongInputAcrossReads) {
  // 47 bytes, a prime, so the reads cut the records at ever other places.
  const std::string in = "\"2.10\",3.20,3.40\r\n1.80,\"3.5\"\"\",3.40,0.895\n\r\n\n";
  // The first record answers. The second's middle field unquotes to 3.5" and is no number, so its
  // error is quoted back with the quote doubled. The trailing \r\n and \n are blank lines and
  // write nothing.
  const std::string out =
      "2.10,3.20,3.40,0.895,0.9235,2.035,3.101,3.295,\n"
      "1.80,\"3.5\"\"\",3.40,0.895,,,,,\"'3.5\"\"' is not a valid floating point value.\"\n";
  std::string input = "x\n";  // shifts the records against the reader's buffer
  std::string expected = kHeader;
  expected += "x,,,0.895,,,,,\"expected 3 or 4 fields, found 1\"\n";
  // 70000 copies of 47 bytes make about 3.3 MB. With the leading "x\n", record boundaries fall at
  // shifting offsets against any fixed buffer size.
  for (int i = 0; i < 70000; ++i) {
    input += in;
    expected += out;
  }
  const auto result = Batch(input);
  // Each copy has a failing record, and the leading "x" has one field, so the status is 1.
  EXPECT_EQ(result.status, 1);
  // EXPECT_TRUE on == keeps the failure message to the two sizes rather than printing both
  // multi-megabyte strings.
  EXPECT_TRUE(result.out == expected)
      << "output differs; sizes " << result.out.size() << " and " << expected.size();
}

// A record comes out as soon as it is in, while the input stays open.
TEST(Batch, WorksInAPipe) {
  // One pipe becomes the child's standard input and another its standard output. The input stays
  // open after one record, so output arrives only if batch writes each record before end of input.
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Every pipe end is closed after the dup2 calls, so the child holds no extra write end of its
  // own input; with one, closing in[1] later would never give it end of input.
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  const char* argv[] = {PAYOUTCALC, "batch", nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, PAYOUTCALC, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the ends it does not use; holding out[1] would keep the reads below from
  // seeing end of file.
  close(in[0]);
  close(out[1]);
  ASSERT_EQ(write(in[1], "2,3,4\n", 6), 6);
  const std::string want = std::string(kHeader) + "2,3,4,0.895,0.9231,1.939,2.909,3.878,\n";
  std::string got;
  char buffer[4096];
  while (got.size() < want.size()) {
    pollfd p{out[0], POLLIN, 0};
    // Waits at most 10 seconds for each read, so a program that holds records back fails here
    // instead of hanging.
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, want);
  // Closing the input only now gives the child end of input, after which it must exit with status
  // 0.
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Every record equals `quote` on the same texts: its outputs, or its error line, or its refusal.
TEST(Batch, EachRecordIsAQuote) {
  // Inputs that give answers, refusals, compute errors and convert errors: a leading space in the
  // target, a plus sign, a negative target, a subnormal and an exponent past the extended range.
  const std::vector<std::vector<std::string>> records = {{"2.10", "3.20", "3.40"},
                                                         {"1.85", "3.45", "3.80", "0.9"},
                                                         {"1.35", "7", "9.5", "0.95"},
                                                         {"15", "1.01", "40"},
                                                         {"2", "3", "4", "0"},
                                                         {"00", "3", "4"},
                                                         {"abc", "3", "4"},
                                                         {"2", "3", "1e-50"},
                                                         {"2", "3", "4", " 0.895"},
                                                         {"0.00001", "2", "3"},
                                                         {"2", "3", "4", "1e39"},
                                                         {"+2", "3", "4"},
                                                         {"2", "3", "4", "-0.9"},
                                                         {"1e4999", "3", "4"},
                                                         {"2.5  ", "1e1", "3", ".9"}};
  // None of these texts holds a comma, quote or line end, so joining with ',' needs no quoting.
  std::string input;
  for (const auto& r : records) {
    for (std::size_t i = 0; i < r.size(); ++i) input += (i ? "," : "") + r[i];
    input += '\n';
  }
  const auto batch = Batch(input);
  EXPECT_EQ(batch.status, 1);
  // The header is lines[0], so record i is lines[i + 1].
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = batch.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(batch.out.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), records.size() + 1);
  // The quote command runs on the same texts, and the expected batch line is rebuilt from its exit
  // status: 0 an answer, 3 a refusal, anything else an error.
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::vector<std::string> args = {"quote"};
    args.insert(args.end(), records[i].begin(), records[i].end());
    const auto quote = RunProgram(PAYOUTCALC, args, "", {"LC_ALL=C"});
    const std::string& line = lines[i + 1];
    std::string expected;
    for (std::size_t f = 0; f < 3; ++f) expected += records[i][f] + ",";
    // A three-field record gets the default target 0.895 in its fourth cell.
    expected += (records[i].size() > 3 ? records[i][3] : "0.895") + ",";
    if (quote.status == 0) {
      std::string shown = quote.out;  // "rate\nwin draw loss\n"
      // quote prints the rate on one line and the three odds space-separated on the next. Each
      // space and line end becomes ',', giving the four cells followed by the empty error cell's
      // separator.
      for (char& c : shown) c = (c == '\n' || c == ' ') ? ',' : c;
      expected += shown;
    } else if (quote.status == 3) {
      // The refusal names the box: the five bytes from "Edit" in quote's standard error, such as
      // Edit2.
      expected += ",,,,refused: " + quote.err.substr(quote.err.find("Edit"), 5);
    } else {
      // The rate stays shown when only the conversion fails.
      std::vector<std::string> rate_args = {"rate"};
      // The rate command on the first three texts tells whether the compute step succeeded; if it
      // did, its line without the final break is the rate cell.
      rate_args.insert(rate_args.end(), records[i].begin(), records[i].begin() + 3);
      const auto rate = RunProgram(PAYOUTCALC, rate_args, "", {"LC_ALL=C"});
      // The error cell is quote's standard error without its final line end.
      std::string error = quote.err.substr(0, quote.err.size() - 1);
      expected +=
          (rate.status == 0 ? rate.out.substr(0, rate.out.size() - 1) : "") + ",,,," + error;
    }
    EXPECT_EQ(line, expected) << "record " << i;
  }
}

// What one command makes of a row's input: its exit status, and either one record of its
// output with nothing on standard error, or the first line of standard error.
struct DialectOutcome {
  enum class Kind { kRecord, kMessage };
  Kind kind;
  int status;
  std::string text;  // the record, or the message after "payoutcalc: COMMAND"
  int record = 1;    // which record after the header
};

// Expects record `record`, counted from 1 after the header, to equal `text`, with nothing on
// standard error.
DialectOutcome Record(int status, std::string text, int record = 1) {
  return {DialectOutcome::Kind::kRecord, status, std::move(text), record};
}

// Expects the first line of standard error to be "payoutcalc: " and the command, followed by
// `text`.
DialectOutcome Message(int status, std::string text) {
  return {DialectOutcome::Kind::kMessage, status, std::move(text)};
}

// batch and market-batch read one dialect: the same delimiter rule, line ends, byte-order
// mark, limits and messages.
TEST(Batch, BothCommandsShareOneDialect) {
  // Each row holds the input once and one outcome per command, so both commands run on the very
  // same bytes and options.
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    DialectOutcome batch;
    DialectOutcome market;
  };
  // kLongest is exactly the 1048576-byte limit; the row with one more '7' is over it, and the row
  // without it is read whole.
  const DialectOutcome kTooLong = Message(2, ": line 2: the record is longer than 1048576 bytes");
  const std::string kLongest(1 << 20, '7');
  const std::vector<Row> rows = {
      // 2,3,5 rather than 2,3,4, whose 3 * 0.95 / (12/13) is a decimal tie that the market's
      // number types (x87 here, binary128 on aarch64) round to either side.
      {"byte_order_mark_skipped",
       {},
       "\xEF\xBB\xBF"
       "2,3,5\n",
       Record(0, "2,3,5,0.895,0.9677,1.850,2.775,4.624,"),
       Record(0, "0.967742,1.963,2.945,4.908,0.950000,")},
      // The file: a decimal comma takes ';', so six comma-cut pieces are no record.
      {"decimal_comma_delimiter",
       {"--separator", ","},
       "2,10;3,20;3,40\n",
       Record(0, "2,10;3,20;3,40;0,895;0,9235;2,035;3,101;3,295;"),
       Record(0, "0,923525;2,160;3,292;3,497;0,950000;")},
      {"comma_cut_pieces_are_one_field",
       {"--separator", ","},
       "2,10,3,20,3,40\n",
       Record(1, "2,10,3,20,3,40;;;0,895;;;;;expected 3 or 4 fields, found 1"),
       Message(2, ": record 1 (line 1): 1 field: a market needs at least 2 fields")},
      {"lone_cr_is_data",
       {},
       "2,3,4\r5,6\n",
       Record(1, "2,3,\"4\r5\",6,,,,,\"'4\r5' is not a valid floating point value.\""),
       Message(1, ": record 1 (line 1): outcome 3: decimal odds '4\\x0d5' are not a number")},
      {"delimiter_is_the_separator",
       {"--delimiter", "."},
       "2,3,4\n",
       Message(2, ": unusable delimiter: '.' is the decimal separator"),
       Message(2, ": unusable delimiter: '.' is the decimal separator")},
      {"delimiter_is_a_quote",
       {"--delimiter", "\""},
       "2,3,4\n",
       Message(2, ": unusable delimiter: the quote"),
       Message(2, ": unusable delimiter: the quote")},
      {"delimiter_is_a_line_end",
       {"--delimiter", "\n"},
       "2,3,4\n",
       Message(2, ": unusable delimiter: a line end"),
       Message(2, ": unusable delimiter: a line end")},
      {"record_over_the_limit", {}, "2,3,4\n" + kLongest + "7\n", kTooLong, kTooLong},
      // Read whole: batch answers it as a record of one field, market-batch as a market of one.
      {"record_at_the_limit",
       {},
       "2,3,4\n" + kLongest + "\n",
       Record(1, kLongest + ",,,0.895,,,,,\"expected 3 or 4 fields, found 1\"", 2),
       Message(2, ": record 2 (line 2): 1 field, expected 3")},
      {"unterminated_quote",
       {},
       "2,3,4\n\"2,3,4\n",
       Message(2, ": line 2: unterminated quoted field"),
       Message(2, ": line 2: unterminated quoted field")},
  };
  // Each row runs both commands; market-batch also takes a target payout, written with the row's
  // decimal separator.
  for (const Row& row : rows) {
    for (const bool market : {false, true}) {
      std::vector<std::string> args = row.options;
      const std::string command = market ? "market-batch" : "batch";
      args.push_back(command);
      // Only rows whose first option is --separator use ','; the table sets no other separator.
      const bool comma = !row.options.empty() && row.options[0] == "--separator";
      if (market) args.push_back(comma ? "0,95" : "0.95");
      const auto result = RunProgram(PAYOUTCALC, args, row.input, {"LC_ALL=C"});
      const DialectOutcome& want = market ? row.market : row.batch;
      const std::string where = std::string(row.name) + " " + command;
      EXPECT_EQ(result.status, want.status) << where << result.err;
      if (want.kind == DialectOutcome::Kind::kMessage) {
        // Only the first line of standard error is compared.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "payoutcalc: " + command + want.text)
            << where;
        continue;
      }
      EXPECT_EQ(result.err, "") << where;
      // Skips the header line, then record - 1 further lines, to reach the expected record.
      std::size_t begin = result.out.find('\n') + 1;
      for (int i = 1; i < want.record; ++i) begin = result.out.find('\n', begin) + 1;
      EXPECT_EQ(result.out.substr(begin, result.out.find('\n', begin) - begin), want.text) << where;
    }
  }
}

// A read error names the input and the system's reason, the same for both commands.
TEST(Batch, ReadErrorsNameTheInput) {
  // Both commands get '/' as input, once as a path and once as standard input. The message must
  // name the input as given ('/' or '-') with the system's reason.
  for (const std::string command : {"batch", "market-batch"}) {
    std::vector<std::string> args = {command};
    if (command == "market-batch") args.push_back("0.95");
    args.push_back("/");
    const auto dir = RunProgram(PAYOUTCALC, args);
    EXPECT_EQ(dir.status, 2);
    EXPECT_EQ(dir.err, "payoutcalc: " + command + ": cannot read /: Is a directory\n");
    args.back() = "-";
    // sh -c, with $0 set to the binary, redirects standard input from the directory before exec,
    // so the program reads '-' from a directory.
    const auto stdin_dir = RunProgram("/bin/sh", [&] {
      std::vector<std::string> line = {"-c", "exec \"$0\" \"$@\" </", PAYOUTCALC};
      line.insert(line.end(), args.begin(), args.end());
      return line;
    }());
    EXPECT_EQ(stdin_dir.err, "payoutcalc: " + command + ": cannot read -: Is a directory\n");
  }
}

// market-batch writes its header for empty input, as batch does.
TEST(Batch, MarketBatchHeaderForEmptyInput) {
  // With no input at all, market-batch still writes its header; --outcomes 3 and --id widen it to
  // an id column and one odds column per outcome.
  EXPECT_EQ(RunProgram(PAYOUTCALC, {"market-batch", "0.95"}).out, "payout,new_payout,error\n");
  const auto known = RunProgram(PAYOUTCALC, {"market-batch", "--outcomes", "3", "--id", "0.95"});
  EXPECT_EQ(known.status, 0);
  EXPECT_EQ(known.out, "id,payout,odds1,odds2,odds3,new_payout,error\n");
}

}  // namespace
}  // namespace payout

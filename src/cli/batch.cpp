// batch: CSV in, one quote per record out.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/errors.h"
#include "cli/block_pipeline.h"
#include "cli/cli.h"
#include "cli/csv.h"
#include "cli/quote.h"
#include "rules/commands.h"
#include "rules/error_text.h"

namespace payout::cli {
namespace {

constexpr std::string_view kHeader[] = {"win",  "draw",          "loss",           "target",
                                        "rate", "win_at_target", "draw_at_target", "loss_at_target",
                                        "error"};

// win, draw, loss and the optional target.
constexpr std::size_t kMinFields = 3;
constexpr std::size_t kMaxFields = 4;

// Matches the whole field against "win" ignoring case, folding only ASCII capitals: "WIN" and
// "Win" are headers, "win " and "wins" are not. Callers test only the first field of the input's
// first record.
bool IsHeader(std::string_view first) {
  if (first.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = first[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != "win"[i]) return false;
  }
  return true;
}

// One record's output line: what `quote` does on a fresh box set.
class RecordQuoter {
 public:
  // default_target_ stands in for the fourth field of every three-field record, so each output
  // line has a target cell.
  explicit RecordQuoter(std::string default_target) : default_target_(std::move(default_target)) {}

  // Returns false when the record carries an error.
  bool Record(CsvWriter& writer, std::span<const std::string> fields, std::size_t count) {
    // Cleared per record, so an empty error cell means this record went through without fault.
    error_.clear();
    bool ok;
    if (count < kMinFields || count > kMaxFields) {
      // Keep the record's place with its fields as given and boxes never computed.
      boxes_.Reset();
      // count comes from the reader and can exceed fields.size(), so each index is checked against
      // fields.size(). For example, a two-field record outputs its two texts, an empty third box
      // and "expected 3 or 4 fields, found 2".
      for (std::size_t i = 0; i < kMinFields; ++i) {
        boxes_.Write(static_cast<Box>(i), i < fields.size() ? fields[i] : std::string());
      }
      boxes_.Write(Box::kEdit5, fields.size() > 3 ? std::string_view(fields[3]) : default_target_);
      error_ = "expected 3 or 4 fields, found ";
      error_ += std::to_string(count);
      ok = false;
    } else {
      ok = Quote(fields);
    }
    // The boxes follow kHeader's column order. kEdit5 holds the target written above, so it goes
    // before kEdit4.
    for (const Box box : {Box::kEdit1, Box::kEdit2, Box::kEdit3, Box::kEdit5, Box::kEdit4,
                          Box::kEdit6, Box::kEdit7, Box::kEdit8}) {
      writer.Field(boxes_.Text(box));
    }
    writer.Field(error_);
    writer.EndRecord();
    return ok;
  }

 private:
  // Leaves the error's text in `error_`.
  bool Quote(std::span<const std::string> fields) {
    // A refusal is reported as "refused: " plus the box's name, and a thrown Exception as
    // ErrorBoxText of its message. Either way Record still writes the boxes as they stand.
    const std::string_view target = fields.size() > 3 ? fields[3] : default_target_;
    try {
      if (const ComputeOutcome refused =
              RunQuote(boxes_, fields[0], fields[1], fields[2], target)) {
        error_ = "refused: ";
        error_ += BoxName(*refused);
        return false;
      }
    } catch (const Exception& e) {
      error_ = ErrorBoxText(e.Message());
      return false;
    }
    return true;
  }

  std::string default_target_;
  TextBoxSet boxes_;
  std::string error_;
};

void WriteHeader(CsvWriter& writer) {
  for (std::string_view name : kHeader) writer.Field(name);
  writer.EndRecord();
}

bool IsFault(CsvReader::Status status) {
  return status == CsvReader::Status::kMalformed || status == CsvReader::Status::kReadError;
}

// One worker, reading and answering the records in turn.
class Batch {
 public:
  // Members are built in declaration order, so writer_ already exists when reader_ receives the
  // callback that flushes it.
  Batch(const Context& context, int fd, char delimiter)
      : context_(context),
        quoter_(DefaultTarget(context)),
        writer_(*context.out, delimiter),
        reader_(fd, delimiter, kMaxFields, [this] { writer_.Flush(); }) {}

  // Returns the exit status; a CSV or read error is reported here, a write error by main.
  int Run(std::string_view path) {
    WriteHeader(writer_);
    bool any_error = false;
    bool first = true;
    for (;;) {
      const CsvReader::Status status = reader_.Next();
      // Nobody reads what follows a failed write: stop there.
      if (writer_.Failed()) return kExitUsage;
      // Any status other than a record ends the run through Finish, with what was answered so far.
      if (status != CsvReader::Status::kRecord) return Finish(status, path, any_error);
      const auto fields = reader_.Fields();
      // Only the input's first record may be a header. first becomes false after it either way, so
      // a later "win" record is quoted like any other.
      if (first && IsHeader(fields[0])) {
        first = false;
        continue;
      }
      first = false;
      if (!quoter_.Record(writer_, fields, reader_.FieldCount())) any_error = true;
    }
  }

 private:
  int Finish(CsvReader::Status status, std::string_view path, bool any_error) {
    // A failed flush takes precedence over a CSV fault: the exit is kExitUsage without the
    // reader's message. Records before a fault are already in the output.
    if (!writer_.Flush()) return kExitUsage;
    if (IsFault(status)) {
      PrintProblem(context_, "batch", reader_.Describe(path));
      return kExitUsage;
    }
    return any_error ? kExitError : kExitOk;
  }

  const Context& context_;
  RecordQuoter quoter_;
  CsvWriter writer_;
  CsvReader reader_;
};

// A block's output, with what the writer needs to make it the one worker's output: whether
// its first record is the input's header is known only in order.
struct BlockOutput {
  // All of the block's answered records as CSV, including a first record that may turn out to be
  // the input's header.
  std::string text;
  std::size_t first_size = 0;  // the first record's bytes of `text`
  bool any_record = false;
  bool first_is_header = false;
  // Kept apart from later_error because the first record's error counts only when that record is
  // not dropped as the input's header.
  bool first_error = false;
  bool later_error = false;
  bool fault = false;  // a malformed record or a failed read ends the input here
  std::string problem;
};

class BlockWorker {
 public:
  using Result = BlockOutput;

  BlockWorker(const std::string& default_target, char delimiter, std::string_view path)
      : quoter_(default_target), writer_(delimiter), reader_(delimiter, kMaxFields), path_(path) {}

  void operator()(const InputBlock& block, BlockOutput& out) {
    block.Start(reader_);
    // Swapping out.text into the writer and back at the end lets the block's text reuse that
    // string's capacity without a copy.
    writer_.Buffer().swap(out.text);
    writer_.Buffer().clear();
    // fault is assigned after the loop, and problem is read only when fault is set, so neither
    // needs resetting here.
    out.any_record = out.first_is_header = out.first_error = out.later_error = false;
    CsvReader::Status status;
    // Every record is quoted, a possible header too, because whether it is the input's first
    // record is only known when blocks are merged in order.
    while ((status = reader_.Next()) == CsvReader::Status::kRecord) {
      const auto fields = reader_.Fields();
      const bool ok = quoter_.Record(writer_, fields, reader_.FieldCount());
      if (out.any_record) {
        out.later_error |= !ok;
        continue;
      }
      out.any_record = true;
      out.first_is_header = IsHeader(fields[0]);
      out.first_error = !ok;
      // The buffer's size right after the first record, so the merger can cut exactly that
      // record's line.
      out.first_size = writer_.Buffer().size();
    }
    out.fault = IsFault(status);
    if (out.fault) out.problem = reader_.Describe(path_);
    writer_.Buffer().swap(out.text);
  }

 private:
  RecordQuoter quoter_;
  CsvWriter writer_;
  CsvReader reader_;
  std::string_view path_;
};

int RunParallel(const Context& context, int fd, char delimiter, std::string_view path,
                unsigned jobs) {
  {
    // Written and flushed through its own writer in its own scope, so the header precedes every
    // block's text.
    CsvWriter header(*context.out, delimiter);
    WriteHeader(header);
    if (!header.Flush()) return kExitUsage;
  }
  const std::string default_target = DefaultTarget(context);
  int status = kExitOk;
  bool seen_record = false;
  RunBlocks(
      fd, jobs, [&] { return BlockWorker(default_target, delimiter, path); },
      [&](const InputBlock&, BlockOutput& block) {
        std::string_view text = block.text;
        if (block.any_record) {
          // Example: the first block is empty and the second begins with "Win". seen_record is
          // still false, so that line is cut and its error ignored.
          if (!seen_record && block.first_is_header) {
            text.remove_prefix(block.first_size);
          } else if (block.first_error) {
            status = kExitError;
          }
          if (block.later_error) status = kExitError;
          seen_record = true;
        }
        // A fault's block text is written before the message, so the output ends where the serial
        // run's would. kExitUsage then replaces any kExitError from earlier blocks, as Finish
        // does.
        context.out->Write(text);
        if (!context.out->Flush()) {
          status = kExitUsage;
          return false;
        }
        if (block.fault) {
          PrintProblem(context, "batch", block.problem);
          status = kExitUsage;
          return false;
        }
        return true;
      });
  return status;
}

// Declared ahead because RunBatch uses it and it is defined after the help texts below.
std::string UsageLine();

int RunBatch(const Context& context, Arguments args) {
  unsigned jobs = UsableCores();
  std::vector<const char*> paths;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size();) {
    const std::string_view arg = args[i];
    // --help counts as help only as the very first argument.
    if (!options_end && arg == "--help" && i == 0) {
      context.out->Write(UsageLine());
      return kExitOk;
    }
    if (!options_end && arg == "--") {
      options_end = true;
      ++i;
      continue;
    }
    std::string problem;
    // A true result with no continue-time increment means ReadJobsOption itself moves i past the
    // option. A non-empty problem makes it a usage error.
    if (!options_end && ReadJobsOption(args.data(), args.size(), i, jobs, problem)) {
      if (!problem.empty()) {
        PrintProblem(context, "batch", problem);
        return kExitUsage;
      }
      continue;
    }
    // A lone "-" is a path meaning standard input, not an option. After "--" every argument is a
    // path, dashes included.
    if (!options_end && arg.size() > 1 && arg.starts_with("-")) {
      PrintProblem(context, "batch", "unknown option: " + std::string(arg));
      return kExitUsage;
    }
    paths.push_back(args[i++]);
  }
  if (paths.size() > 1) {
    PrintProblem(context, "batch", "too many arguments");
    const std::string usage = UsageLine();
    std::fwrite(usage.data(), 1, usage.size(), context.err);
    return kExitUsage;
  }
  const char separator = context.options.format.decimal_separator;
  // Without --delimiter, DefaultDelimiter derives it from the separator. A pair DelimiterProblem
  // rejects ends with a usage error before any input is opened.
  const char delimiter = context.options.delimiter.value_or(DefaultDelimiter(separator));
  if (const auto problem = DelimiterProblem(delimiter, separator)) {
    PrintProblem(context, "batch", *problem);
    return kExitUsage;
  }
  const CsvSource source(paths.empty() ? "-" : paths[0]);
  if (source.Fd() < 0) {
    PrintProblem(context, "batch", source.Problem());
    return kExitUsage;
  }
  // Only more than one job takes the block path, so --jobs 1 or a single usable core reads
  // serially.
  if (jobs > 1) return RunParallel(context, source.Fd(), delimiter, source.Path(), jobs);
  return Batch(context, source.Fd(), delimiter).Run(source.Path());
}

constexpr std::string_view kBatchSynopsis =
    "[--jobs N] [FILE]   (CSV: win,draw,loss[,target] per record; FILE or - for stdin)";

constexpr std::string_view kBatchHelp =
    "quote for every record of a CSV file (or standard input, -): win,draw,loss[,target] per\n"
    "record, a first record beginning with \"win\" taken as a header. The delimiter is ',',\n"
    "or ';' when the decimal separator is ','; --delimiter before the command word sets it.\n"
    "Records end with LF or CRLF and may be at most 1048576 bytes long; a leading UTF-8\n"
    "byte-order mark is skipped. Output: the record, the rate, the three odds and an error.\n"
    "  --jobs N   answer on N threads (default: the cores this process may use); the output,\n"
    "             the messages and the exit status are those of --jobs 1\n";

constexpr Subcommand kBatchSubcommands[] = {
    {"batch", kBatchSynopsis, kBatchHelp, 0, 3, RunBatch, true},
};

std::string UsageLine() {
  std::string text = "Usage: payoutcalc [OPTIONS] batch ";
  text += kBatchSynopsis;
  text += '\n';
  text += kBatchHelp;
  return text;
}

}  // namespace

std::span<const Subcommand> BatchSubcommands() { return kBatchSubcommands; }

}  // namespace payout::cli

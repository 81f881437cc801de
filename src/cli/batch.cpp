// batch: CSV in, one quote per record out.
#include <string>
#include <string_view>

#include "calc/errors.h"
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

bool IsHeader(std::string_view first) {
  if (first.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = first[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != "win"[i]) return false;
  }
  return true;
}

class Batch {
 public:
  Batch(const Context& context, int fd, char delimiter)
      : context_(context),
        default_target_(DefaultTarget(context)),
        writer_(*context.out, delimiter),
        reader_(fd, delimiter, kMaxFields, [this] { writer_.Flush(); }) {}

  // Returns the exit status; a CSV or read error is reported here, a write error by main.
  int Run(std::string_view path) {
    for (std::string_view name : kHeader) writer_.Field(name);
    writer_.EndRecord();
    bool any_error = false;
    bool first = true;
    for (;;) {
      const CsvReader::Status status = reader_.Next();
      // Nobody reads what follows a failed write: stop there.
      if (writer_.Failed()) return kExitUsage;
      if (status != CsvReader::Status::kRecord) return Finish(status, path, any_error);
      const auto fields = reader_.Fields();
      if (first && IsHeader(fields[0])) {
        first = false;
        continue;
      }
      first = false;
      if (!Record(fields)) any_error = true;
    }
  }

 private:
  // One record: what `quote` does on a fresh box set. Returns false when the record carries
  // an error, whose text is then in `error_`.
  bool Quote(std::span<const std::string> fields) {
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

  bool Record(std::span<const std::string> fields) {
    error_.clear();
    bool ok;
    if (reader_.FieldCount() < kMinFields || reader_.FieldCount() > kMaxFields) {
      // Keep the record's place with its fields as given and boxes never computed.
      boxes_.Reset();
      for (std::size_t i = 0; i < kMinFields; ++i) {
        boxes_.Write(static_cast<Box>(i), i < fields.size() ? fields[i] : std::string());
      }
      boxes_.Write(Box::kEdit5, fields.size() > 3 ? std::string_view(fields[3]) : default_target_);
      error_ = "expected 3 or 4 fields, found ";
      error_ += std::to_string(reader_.FieldCount());
      ok = false;
    } else {
      ok = Quote(fields);
    }
    for (const Box box : {Box::kEdit1, Box::kEdit2, Box::kEdit3, Box::kEdit5, Box::kEdit4,
                          Box::kEdit6, Box::kEdit7, Box::kEdit8}) {
      writer_.Field(boxes_.Text(box));
    }
    writer_.Field(error_);
    writer_.EndRecord();
    return ok;
  }

  int Finish(CsvReader::Status status, std::string_view path, bool any_error) {
    if (!writer_.Flush()) return kExitUsage;
    if (status == CsvReader::Status::kMalformed || status == CsvReader::Status::kReadError) {
      PrintProblem(context_, "batch", reader_.Describe(path));
      return kExitUsage;
    }
    return any_error ? kExitError : kExitOk;
  }

  const Context& context_;
  std::string default_target_;
  CsvWriter writer_;
  CsvReader reader_;
  TextBoxSet boxes_;
  std::string error_;
};

int RunBatch(const Context& context, Arguments args) {
  const char separator = context.options.format.decimal_separator;
  const char delimiter = context.options.delimiter.value_or(DefaultDelimiter(separator));
  if (const auto problem = DelimiterProblem(delimiter, separator)) {
    PrintProblem(context, "batch", *problem);
    return kExitUsage;
  }
  const CsvSource source(args.empty() ? "-" : args[0]);
  if (source.Fd() < 0) {
    PrintProblem(context, "batch", source.Problem());
    return kExitUsage;
  }
  return Batch(context, source.Fd(), delimiter).Run(source.Path());
}

constexpr std::string_view kBatchHelp =
    "quote for every record of a CSV file (or standard input, -): win,draw,loss[,target] per\n"
    "record, a first record beginning with \"win\" taken as a header. The delimiter is ',',\n"
    "or ';' when the decimal separator is ','; --delimiter before the command word sets it.\n"
    "Records end with LF or CRLF and may be at most 1048576 bytes long; a leading UTF-8\n"
    "byte-order mark is skipped. Output: the record, the rate, the three odds and an error.\n";

constexpr Subcommand kBatchSubcommands[] = {
    {"batch", "[FILE]   (CSV: win,draw,loss[,target] per record; FILE or - for stdin)", kBatchHelp,
     0, 1, RunBatch, false},
};

}  // namespace

std::span<const Subcommand> BatchSubcommands() { return kBatchSubcommands; }

}  // namespace payout::cli

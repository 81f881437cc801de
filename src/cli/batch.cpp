// batch: CSV in, one quote per record out.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/errors.h"
#include "cli/cli.h"
#include "cli/csv.h"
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

// One record: what `quote` does on a fresh box set. Returns false when the record carries an
// error, whose text is then in `error`.
bool Quote(std::span<const std::string> fields, TextBoxSet& boxes, std::string& error) {
  boxes.Reset();
  boxes.Write(Box::kEdit1, fields[0]);
  boxes.Write(Box::kEdit2, fields[1]);
  boxes.Write(Box::kEdit3, fields[2]);
  if (fields.size() > 3) boxes.Write(Box::kEdit5, fields[3]);
  try {
    if (const ComputeOutcome refused = RunCompute(boxes)) {
      error = "refused: ";
      error += BoxName(*refused);
      return false;
    }
    RunConvert(boxes);
  } catch (const Exception& e) {
    error = ErrorBoxText(e.Message());
    return false;
  }
  return true;
}

class Batch {
 public:
  Batch(const Context& context, int fd, char delimiter)
      : context_(context),
        writer_(context.out, delimiter),
        reader_(fd, delimiter, kMaxFields, [this] { writer_.Flush(); }) {}

  int Run() {
    for (std::string_view name : kHeader) writer_.Field(name);
    writer_.EndRecord();
    bool any_error = false;
    bool first = true;
    for (;;) {
      const CsvReader::Status status = reader_.Next();
      if (status != CsvReader::Status::kRecord) return Finish(status, any_error);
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
  bool Record(std::span<const std::string> fields) {
    error_.clear();
    bool ok;
    if (reader_.FieldCount() < kMinFields || reader_.FieldCount() > kMaxFields) {
      // Keep the record's place with its fields as given and boxes never computed.
      boxes_.Reset();
      for (std::size_t i = 0; i < kMinFields; ++i) {
        boxes_.Write(static_cast<Box>(i), i < fields.size() ? fields[i] : std::string());
      }
      if (fields.size() > 3) boxes_.Write(Box::kEdit5, fields[3]);
      error_ = "expected 3 or 4 fields, found ";
      error_ += std::to_string(reader_.FieldCount());
      ok = false;
    } else {
      ok = Quote(fields, boxes_, error_);
    }
    for (const Box box : {Box::kEdit1, Box::kEdit2, Box::kEdit3, Box::kEdit5, Box::kEdit4,
                          Box::kEdit6, Box::kEdit7, Box::kEdit8}) {
      writer_.Field(boxes_.Text(box));
    }
    writer_.Field(error_);
    writer_.EndRecord();
    return ok;
  }

  int Finish(CsvReader::Status status, bool any_error) {
    const bool written = writer_.Flush();
    if (status == CsvReader::Status::kMalformed) {
      std::fprintf(context_.err, "payoutcalc: line %ld: %s\n", reader_.Line(),
                   reader_.Problem().c_str());
      return kExitUsage;
    }
    if (status == CsvReader::Status::kReadError) {
      std::fprintf(context_.err, "payoutcalc: read error: %s\n", reader_.Problem().c_str());
      return kExitUsage;
    }
    if (!written) {
      std::fprintf(context_.err, "payoutcalc: write error: %s\n", std::strerror(errno));
      return kExitUsage;
    }
    return any_error ? kExitError : kExitOk;
  }

  const Context& context_;
  CsvWriter writer_;
  CsvReader reader_;
  TextBoxSet boxes_;
  std::string error_;
};

int RunBatch(const Context& context, Arguments args) {
  // The spreadsheet convention: a decimal comma moves the field delimiter to ";".
  const char delimiter = context.options.delimiter.value_or(
      context.options.format.decimal_separator == ',' ? ';' : ',');
  if (delimiter == '"' || delimiter == '\r' || delimiter == '\n') {
    std::fprintf(context.err, "payoutcalc: unusable delimiter\n");
    return kExitUsage;
  }
  const std::string_view path = args.empty() ? "-" : args[0];
  int fd = 0;
  if (path != "-") {
    fd = open(args[0], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(context.err, "payoutcalc: %s: %s\n", args[0], std::strerror(errno));
      return kExitUsage;
    }
  }
  const int status = Batch(context, fd, delimiter).Run();
  if (fd != 0) close(fd);
  return status;
}

constexpr Subcommand kBatchSubcommands[] = {
    {"batch", "[FILE]   (CSV: win,draw,loss[,target] per record; FILE or - for stdin)", 0, 1,
     RunBatch},
};

}  // namespace

std::span<const Subcommand> BatchSubcommands() { return kBatchSubcommands; }

}  // namespace payout::cli

// batch: CSV in, one quote per record out.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/record_stream.h"
#include "errors/errors.h"
#include "numtext/format_fixed.h"
#include "numtext/text_to_number.h"
#include "options/command_line.h"
#include "rules/commands.h"
#include "rules/quote.h"

namespace payout::cli {
namespace {

constexpr std::string_view kBatchUsage =
    "Usage: payoutcalc [OPTIONS] batch [--jobs N] [FILE]   (CSV: win,draw,loss[,target] per "
    "record; FILE or - for stdin)\n"
    "quote for every record of a CSV file (or standard input, -): win,draw,loss[,target] per\n"
    "record, a first record beginning with \"win\" taken as a header. The delimiter is ',',\n"
    "or ';' when the decimal separator is ','; --delimiter before the command word sets it.\n"
    "Records end with LF or CRLF and may be at most 1048576 bytes long; a leading UTF-8\n"
    "byte-order mark is skipped. Output: the record, the rate, the three odds and an error.\n"
    "  --jobs N   answer on N threads (default: the cores this process may use); the output,\n"
    "             the messages and the exit status are those of --jobs 1\n";

constexpr std::string_view kHeader[] = {"win",  "draw",          "loss",           "target",
                                        "rate", "win_at_target", "draw_at_target", "loss_at_target",
                                        "error"};

// win, draw, loss and the optional target.
constexpr std::size_t kMaxFields = 4;

bool IsHeader(std::string_view first) {
  if (first.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = first[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != "win"[i]) return false;
  }
  return true;
}

// One record's output line: what `quote` does on a fresh box set, by WriteQuoteBatchRecord over
// views of the record's fields. A record read in place in one pass is echoed as it stands, and
// the cells are written straight into the output, wherever none of it needs quotes.
class RecordQuoter {
 public:
  RecordQuoter(std::string default_target, char delimiter)
      : default_target_(std::move(default_target)),
        format_(CurrentNumberFormat()),
        delimiter_(delimiter),
        target_plain_(IsPlainField(default_target_, delimiter)),
        cells_plain_(IsPlainField(kFixedTextBytes, delimiter) &&
                     format_.decimal_separator != delimiter) {
    // Every record without a target reads the same text: once is enough where it is a number.
    has_default_value_ = ReadSharedTarget(default_target_, format_, default_value_);
  }

  // Returns false when the record carries an error.
  bool Record(CsvWriter& writer, const CsvReader& reader) {
    const auto fields = reader.Fields();
    const std::size_t count = reader.FieldCount();
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : ""; };
    const bool given_target = fields.size() > 3;
    const QuoteTexts texts{field(0), field(1), field(2),
                           given_target ? fields[3] : std::string_view(default_target_),
                           given_target || !has_default_value_ ? nullptr : &default_value_};
    const std::string_view in_place = reader.InPlaceText();
    bool ok;
    if (cells_plain_ && in_place.data() != nullptr &&
        (count == 4 || (count == 3 && target_plain_))) {
      // The whole line as it stands: the record, the target if it has none, the cells and, when
      // the error cell is empty, its delimiter.
      char* p = writer.Room(in_place.size() + default_target_.size() + 3 +
                            QuoteCellWriter::kQuoteCellsRoom);
      p = std::copy(in_place.begin(), in_place.end(), p);
      if (count == 3) {
        *p++ = delimiter_;
        p = std::copy(default_target_.begin(), default_target_.end(), p);
      }
      *p++ = delimiter_;
      QuoteCellWriter cells(p, delimiter_);
      ok = WriteQuoteBatchRecord(texts, count, format_, cells, error_);
      p = cells.Finish();
      if (error_.empty()) *p++ = delimiter_;
      writer.Keep(p);
      if (!error_.empty()) writer.Field(error_);
    } else {
      writer.Fields({texts.win, texts.draw, texts.loss, texts.target});
      char room[QuoteCellWriter::kQuoteCellsRoom];
      QuoteCellWriter cells(room, delimiter_);
      ok = WriteQuoteBatchRecord(texts, count, format_, cells, error_);
      for (int i = 0; i < QuoteCellWriter::kCells; ++i) writer.Field(cells.Cell(i));
      writer.Field(error_);
    }
    writer.EndRecord();
    return ok;
  }

 private:
  std::string default_target_;
  NumberFormat format_;
  char delimiter_;
  bool target_plain_;
  bool cells_plain_;
  Odds default_value_ = 0;
  bool has_default_value_ = false;
  std::string error_;
};

void WriteHeader(CsvWriter& writer) {
  for (std::string_view name : kHeader) writer.Field(name);
  writer.EndRecord();
}

// One worker's answers: a quote for each record, the input's first one skipped when it is a
// header.
class BatchHandler {
 public:
  BatchHandler(std::string default_target, char delimiter)
      : quoter_(std::move(default_target), delimiter) {}

  void Start(const FirstRecord*) {}

  Verdict Answer(const CsvReader& reader, bool input_first, CsvWriter& out, std::string&) {
    const auto fields = reader.Fields();
    if (input_first && IsHeader(fields[0])) return Verdict::kSkipped;
    return quoter_.Record(out, reader) ? Verdict::kAnswered : Verdict::kFailed;
  }

 private:
  RecordQuoter quoter_;
};

int RunBatch(const Context& context, Arguments args) {
  options::Values values;
  std::vector<const char*> paths;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size();) {
    if (!options_end) {
      options::Step step;
      try {
        step = options::Take(args, i, options::kJobs, kBatchGrammar, values);
      } catch (const options::UsageProblem& problem) {
        PrintProblem(context, "batch", problem.message);
        return kExitUsage;
      }
      if (step == options::Step::kHelp) {
        context.out->Write(kBatchUsage);
        return kExitOk;
      }
      options_end = step == options::Step::kEnd;
      if (step != options::Step::kArgument) continue;
    }
    paths.push_back(args[i++]);
  }
  const unsigned jobs = values.jobs > 0 ? values.jobs : UsableCores();
  if (paths.size() > 1) {
    PrintProblem(context, "batch", "too many arguments");
    std::fwrite(kBatchUsage.data(), 1, kBatchUsage.size(), context.err);
    return kExitUsage;
  }
  const char separator = context.options.format.decimal_separator;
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
  const std::string default_target = DefaultTarget(context);
  const StreamSettings stream{"batch", delimiter, kMaxFields, HeaderAt::kStart, jobs};
  return RunRecordStream(
      context, source, stream, [&] { return BatchHandler(default_target, delimiter); },
      [](CsvWriter& out, const FirstRecord*) { WriteHeader(out); });
}

}  // namespace

extern const Subcommand kBatchCommand{"batch", kBatchUsage, 0, 3, RunBatch, options::kJobs};

}  // namespace payout::cli

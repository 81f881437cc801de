// batch: CSV in, one quote per record out.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/record_stream.h"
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

// One record's output line: what `quote` does on a fresh box set, by QuoteRecord over views
// of the record's fields.
class RecordQuoter {
 public:
  explicit RecordQuoter(std::string default_target)
      : default_target_(std::move(default_target)), format_(CurrentNumberFormat()) {}

  // Returns false when the record carries an error.
  bool Record(CsvWriter& writer, std::span<const std::string_view> fields, std::size_t count) {
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : ""; };
    const QuoteTexts texts{field(0), field(1), field(2),
                           fields.size() > 3 ? fields[3] : std::string_view(default_target_)};
    const bool ok = QuoteBatchRecord(texts, count, format_, cells_, error_);
    writer.Record({texts.win, texts.draw, texts.loss, texts.target, cells_.rate, cells_.win,
                   cells_.draw, cells_.loss, error_});
    return ok;
  }

 private:
  std::string default_target_;
  NumberFormat format_;
  QuoteCells cells_;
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
  explicit BatchHandler(std::string default_target) : quoter_(std::move(default_target)) {}

  void Start(const FirstRecord*) {}

  Verdict Answer(const CsvReader& reader, bool input_first, CsvWriter& out, std::string&) {
    const auto fields = reader.Fields();
    if (input_first && IsHeader(fields[0])) return Verdict::kSkipped;
    return quoter_.Record(out, fields, reader.FieldCount()) ? Verdict::kAnswered : Verdict::kFailed;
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
      context, source, stream, [&] { return BatchHandler(default_target); },
      [](CsvWriter& out, const FirstRecord*) { WriteHeader(out); });
}

}  // namespace

extern const Subcommand kBatchCommand{"batch", kBatchUsage, 0, 3, RunBatch, options::kJobs};

}  // namespace payout::cli

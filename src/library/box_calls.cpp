// rate, convert, quote and batch over the window's box set and commands.
#include <algorithm>
#include <thread>

#include "errors/errors.h"
#include "extended/float_env.h"
#include "library/box_calls.h"
#include "options/table.h"
#include "rules/box_set.h"
#include "rules/commands.h"
#include "rules/error_text.h"
#include "rules/quote.h"
#include "user_locale/user_locale.h"

namespace payout::library {
namespace {

// Tests the dynamic type against the three named error classes in turn; any other Exception,
// whatever its class, is reported as kInvalidOp.
ErrorKind KindOf(const Exception& error) noexcept {
  if (dynamic_cast<const EConvertError*>(&error) != nullptr) return ErrorKind::kConvert;
  if (dynamic_cast<const EZeroDivide*>(&error) != nullptr) return ErrorKind::kZeroDivide;
  if (dynamic_cast<const EOverflow*>(&error) != nullptr) return ErrorKind::kOverflow;
  return ErrorKind::kInvalidOp;
}

void Fail(BoxAnswer& answer, const Exception& error) {
  answer.error = KindOf(error);
  answer.message = ErrorBoxText(error.Message());
}

// For a refusal the message is the refused box's name rather than an error text, so callers tell
// the two apart by `error`.
void Refuse(BoxAnswer& answer, Box box) {
  answer.error = ErrorKind::kRefused;
  answer.message = BoxName(box);
}

void TakeOdds(const TextBoxSet& boxes, BoxAnswer& answer) {
  answer.odds = {boxes.Text(Box::kEdit6), boxes.Text(Box::kEdit7), boxes.Text(Box::kEdit8)};
}

// Compute over the three odds on a fresh box set, then convert at `target`: the refused box,
// if any; throws what the commands throw.
ComputeOutcome QuoteOnBoxes(TextBoxSet& boxes, std::string_view win, std::string_view draw,
                            std::string_view loss, std::string_view target, NumberFormat format) {
  // Reset comes first so that no text from an earlier use of `boxes` reaches the compute.
  boxes.Reset();
  boxes.Write(Box::kEdit1, win);
  boxes.Write(Box::kEdit2, draw);
  boxes.Write(Box::kEdit3, loss);
  boxes.Write(Box::kEdit5, target);
  // A refusal stops here and is returned before convert runs; a thrown error skips convert too and
  // reaches the caller's handler.
  if (const ComputeOutcome refused = RunCompute(boxes, format)) return refused;
  RunConvert(boxes, format);
  return std::nullopt;
}

}  // namespace

std::string_view ErrorKindName(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::kNone:
      return "";
    case ErrorKind::kConvert:
      return "convert";
    case ErrorKind::kZeroDivide:
      return "zero-divide";
    case ErrorKind::kOverflow:
      return "overflow";
    case ErrorKind::kInvalidOp:
      return "invalid-op";
    case ErrorKind::kRefused:
      return "refused";
  }
  // Reached only for a value outside the enumerators, since the switch covers each one.
  return "";
}

namespace {

// Runs `command` over a fresh box set: the answer holds its refusal or its error, or else what
// `take` reads from the boxes.
template <class Command, class Take>
BoxAnswer OnFreshBoxes(Command command, Take take) {
  // Called for every command so that the arithmetic on this thread starts from the environment
  // this call sets up.
  InitFloatEnvironment();
  BoxAnswer answer;
  TextBoxSet boxes;
  try {
    // A ComputeOutcome that tests true holds the refused box; an empty one means the command ran
    // to its end.
    if (const ComputeOutcome refused = command(boxes)) {
      Refuse(answer, *refused);
      return answer;
    }
  } catch (const Exception& error) {
    // Only Exception and its subclasses are caught here; anything else propagates out of the call.
    Fail(answer, error);
    return answer;
  }
  // `take` runs only on success, so an answer with an error keeps its rate and odds empty.
  take(boxes, answer);
  return answer;
}

void TakeRate(const TextBoxSet& boxes, BoxAnswer& answer) { answer.rate = boxes.Text(Box::kEdit4); }

}  // namespace

BoxAnswer Rate(std::string_view win, std::string_view draw, std::string_view loss, char separator) {
  return OnFreshBoxes(
      [&](TextBoxSet& boxes) {
        boxes.Write(Box::kEdit1, win);
        boxes.Write(Box::kEdit2, draw);
        boxes.Write(Box::kEdit3, loss);
        return RunCompute(boxes, NumberFormat{separator});
      },
      TakeRate);
}

BoxAnswer Convert(std::string_view rate, std::string_view target, std::string_view win,
                  std::string_view draw, std::string_view loss, char separator) {
  return OnFreshBoxes(
      [&](TextBoxSet& boxes) {
        boxes.Write(Box::kEdit4, rate);
        boxes.Write(Box::kEdit5, target);
        boxes.Write(Box::kEdit1, win);
        boxes.Write(Box::kEdit2, draw);
        boxes.Write(Box::kEdit3, loss);
        // RunConvert has no refusal outcome, so the lambda returns an empty ComputeOutcome; its
        // errors still arrive as exceptions.
        RunConvert(boxes, NumberFormat{separator});
        return ComputeOutcome();
      },
      TakeOdds);
}

BoxAnswer Quote(std::string_view win, std::string_view draw, std::string_view loss,
                std::string_view target, char separator) {
  return OnFreshBoxes(
      [&](TextBoxSet& boxes) {
        return QuoteOnBoxes(boxes, win, draw, loss, target, NumberFormat{separator});
      },
      [](const TextBoxSet& boxes, BoxAnswer& answer) {
        TakeRate(boxes, answer);
        TakeOdds(boxes, answer);
      });
}

std::string InitialTarget(char separator) {
  std::string target(kInitialTargetText);
  // Every '.' becomes the separator: with ',' the initial target text comes out as "0,895".
  std::replace(target.begin(), target.end(), '.', separator);
  return target;
}

char LocaleSeparator() noexcept { return ReadLocaleNumberFormat().decimal_separator; }

bool IsUsableSeparator(char c) noexcept { return options::IsUsableSeparator(c); }

std::string_view BatchCells::Cell(std::size_t record, std::size_t cell) const noexcept {
  // Cells are stored flat with cumulative end offsets, so a cell starts where the previous one
  // ends: record 1, cell 2 is at = 7, from ends[6] to ends[7].
  const std::size_t at = record * kBatchCells + cell;
  const std::uint64_t begin = at == 0 ? 0 : ends[at - 1];
  return std::string_view(text).substr(begin, ends[at] - begin);
}

namespace {

// Records [begin, end) into `out`, as batch answers each: the cells that the quote leaves (or
// leaves at its error), by the terminal's own road from texts to cells.
void BatchRange(const BatchRecords& records, std::size_t begin, std::size_t end, char separator,
                BatchCells& out) {
  // Each worker thread runs this itself, so the environment is set on the thread that computes.
  InitFloatEnvironment();
  const NumberFormat format{separator};
  const std::string initial_target = InitialTarget(separator);
  // Every record without a target reads the same text: once is enough where it is a number.
  Odds initial_value = 0;
  // When the shared text does not parse, has_initial_value stays false and each record is handed
  // the text alone, to fail or succeed on its own.
  const bool has_initial_value = ReadSharedTarget(initial_target, format, initial_value);
  std::string error;
  out.ends.reserve((end - begin) * kBatchCells);
  out.text.reserve((end - begin) * 24);
  // Appends the text and records the new total length, which keeps the layout that Cell reads.
  auto cell = [&](std::string_view text) {
    out.text += text;
    out.ends.push_back(out.text.size());
  };
  char room[QuoteCellWriter::kQuoteCellsRoom];
  for (std::size_t r = begin; r < end; ++r) {
    // Explicit field counts take precedence; otherwise a record has 4 fields when a target column
    // exists, else 3.
    const std::size_t fields = !records.field_counts.empty() ? records.field_counts[r]
                               : records.target.empty()      ? 3
                                                             : 4;
    // A target is used only with exactly 4 fields and a target column; otherwise the initial text
    // and, when it parsed, its shared value.
    const bool given_target = fields == 4 && !records.target.empty();
    const QuoteTexts texts{records.win[r], records.draw[r], records.loss[r],
                           given_target ? records.target[r] : std::string_view(initial_target),
                           given_target || !has_initial_value ? nullptr : &initial_value};
    QuoteCellWriter cells(room, ' ');
    // A failed record is counted, but its cells are still written, holding whatever the writer
    // left at the error.
    if (!WriteQuoteBatchRecord(texts, fields, format, cells, error)) ++out.failed;
    for (int i = 0; i < QuoteCellWriter::kCells; ++i) cell(cells.Cell(i));
    cell(error);
  }
}

}  // namespace

void Batch(const BatchRecords& records, char separator, unsigned jobs, BatchCells& out) {
  out.text.clear();
  out.ends.clear();
  out.failed = 0;
  const std::size_t n = records.count;
  // A thread is worth its start only for a few thousand records.
  const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(jobs, n / 4096 + 1));
  if (threads == 1) {
    BatchRange(records, 0, n, separator, out);
    return;
  }
  std::vector<BatchCells> parts(threads);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // Contiguous slices that cover every record in order: n 10000 on 3 threads gives [0,3333),
      // [3333,6666) and [6666,10000).
      BatchRange(records, n * t / threads, n * (t + 1) / threads, separator, parts[t]);
    });
  }
  // Every worker must finish before its part is read.
  for (std::thread& worker : workers) worker.join();
  std::size_t size = 0;
  for (const BatchCells& part : parts) size += part.text.size();
  out.text.reserve(size);
  out.ends.reserve(n * kBatchCells);
  for (const BatchCells& part : parts) {
    const std::uint64_t offset = out.text.size();
    out.text += part.text;
    // Each part's ends count from its own text start, so they are shifted by the bytes already
    // joined: after a 300-byte part 0, an end of 12 becomes 312.
    for (const std::uint64_t e : part.ends) out.ends.push_back(e + offset);
    out.failed += part.failed;
  }
}

}  // namespace payout::library

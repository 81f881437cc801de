// market-batch: reprice every record of a CSV file, one market per record.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/block_pipeline.h"
#include "cli/csv.h"
#include "cli/market_common.h"

namespace payout::cli {
namespace {

constexpr std::string_view kBatchHelp =
    "Usage: payoutcalc market-batch [OPTIONS] TARGET [FILE]\n"
    "reprice for every record of a CSV file (or standard input): one market per record.\n"
    "The CSV dialect is batch's (payoutcalc batch --help); the header is written for empty\n"
    "input too.\n"
    "  --jobs N           answer on N threads (default: the cores this process may use);\n"
    "                     the output, the messages and the exit status are those of --jobs 1\n";

using market::InputError;
using market::Market;

std::string Fields(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

// What the first record sets: the number of outcomes, and with --header the names.
struct Layout {
  std::size_t outcomes = 0;
  std::vector<std::string> names;
  std::string id_name = "id";
};

// Why the first record cannot set the layout, or nothing when it can.
std::optional<std::string> FirstRecordProblem(std::size_t count, const Settings& s) {
  if (s.outcomes) return std::nullopt;
  const std::size_t id_fields = s.id ? 1 : 0;
  if (count < id_fields + 2) {
    return Fields(count) + ": a market needs at least " + Fields(id_fields + 2);
  }
  if (count - id_fields > static_cast<std::size_t>(kMaxOutcomes)) {
    return Fields(count) + ": a market has at most " + std::to_string(kMaxOutcomes) + " outcomes";
  }
  return std::nullopt;
}

Layout LayoutOf(std::span<const std::string> fields, std::size_t count, const Settings& s) {
  Layout layout;
  const std::size_t id_fields = s.id ? 1 : 0;
  layout.outcomes = s.outcomes ? *s.outcomes : count - id_fields;
  if (s.header && fields.size() == layout.outcomes + id_fields) {
    if (s.id) layout.id_name = fields[0];
    for (std::size_t i = 0; i < layout.outcomes; ++i) layout.names.push_back(fields[id_fields + i]);
  }
  return layout;
}

void WriteHeader(CsvWriter& out, const Layout& layout, const Settings& s) {
  if (s.id) out.Field(layout.id_name);
  out.Field("payout");
  for (std::size_t i = 0; i < layout.outcomes; ++i)
    out.Field(layout.names.empty() ? "odds" + std::to_string(i + 1) : layout.names[i]);
  out.Field("new_payout");
  out.Field("error");
  out.EndRecord();
}

// What one record needs, kept from record to record so that a steady stream of them reuses it.
struct Scratch {
  std::vector<std::string_view> items;
  std::vector<std::string> cells;
  std::string error;
};

// One market's output line. Returns false, with the message in `scratch.error`, when it fails.
bool WriteMarket(CsvWriter& out, std::span<const std::string> fields, const Layout& layout,
                 const Settings& s, market::Real target, Scratch& scratch) {
  const std::size_t id_fields = s.id ? 1 : 0;
  const std::size_t n = layout.outcomes;
  bool ok = true;
  if (s.id) out.Field(fields[0]);
  try {
    std::vector<std::string_view>& items = scratch.items;
    items.clear();
    for (std::size_t i = 0; i < n; ++i) items.push_back(fields[id_fields + i]);
    Market m = ReadMarket(items, s);
    m.names = layout.names;
    const market::RepricedMarket r = market::RepriceAtTarget(m, target, RepriceRequestOf(s, false));
    const market::Measures measures =
        market::Measure(market::ImpliedProbabilities(m.odds), m.winners);
    // Every cell is made before any is written, so a record that fails halfway leaves none.
    std::vector<std::string>& cells = scratch.cells;
    cells.clear();
    cells.push_back(Fixed(measures.payout, 6, s));
    // Odds the output format cannot hold leave their own field empty and are named in the
    // error field; the record's other fields stand.
    std::string unwritten;
    for (std::size_t i = 0; i < n; ++i) {
      const market::Real odds = r.rounded ? r.rounded->prices[i].Value() : r.odds[i];
      if (r.rounded && s.out == market::OddsFormat::kDecimal) {
        cells.push_back(r.rounded->prices[i].Text(s.separator));
        continue;
      }
      market::WrittenOdds written = market::FormatOdds(odds, s.out, s.decimals, s.separator);
      if (!written.Ok()) {
        if (!unwritten.empty()) unwritten += "; ";
        // Appended piece by piece: GCC 12 warns -Wrestrict, wrongly, on "…" + std::string.
        unwritten += "outcome ";
        unwritten += std::to_string(i + 1);
        unwritten += ": ";
        unwritten += written.problem;
      }
      cells.push_back(std::move(written.text));
    }
    cells.push_back(Fixed(r.rounded ? r.rounded->payout : r.payout, 6, s));
    for (const std::string& cell : cells) out.Field(cell);
    out.Field(unwritten);
  } catch (const InputError& e) {
    out.Field("");
    for (std::size_t i = 0; i < n; ++i) out.Field("");
    out.Field("");
    out.Field(e.Message());
    scratch.error = e.Message();
    ok = false;
  }
  out.EndRecord();
  return ok;
}

std::string RecordProblem(long record, long line, const std::string& text) {
  return "record " + std::to_string(record) + " (line " + std::to_string(line) + "): " + text;
}

int RunSerial(const Context& context, const Settings& s, market::Real target,
              const CsvSource& source) {
  CsvWriter out(*context.out, s.delimiter);
  // Flushed before each read that may wait, so records that arrive through a pipe or from a
  // terminal are answered as they come.
  CsvReader reader(source.Fd(), s.delimiter, kMaxOutcomes + 2, [&out] { out.Flush(); });
  const std::size_t id_fields = s.id ? 1 : 0;
  std::optional<Layout> layout;
  int status = kExitOk;
  long record = 0;
  Scratch scratch;
  auto problem = [&](const std::string& text) {
    PrintProblem(context, "market-batch", RecordProblem(record, reader.Line(), text));
  };
  for (;;) {
    const CsvReader::Status got = reader.Next();
    // Nobody reads what follows a failed write: stop there.
    if (out.Failed()) return kExitUsage;
    if (got == CsvReader::Status::kEnd) break;
    if (got != CsvReader::Status::kRecord) {
      out.Flush();
      PrintProblem(context, "market-batch", reader.Describe(source.Path()));
      return kExitUsage;
    }
    ++record;
    const auto fields = reader.Fields();
    const std::size_t count = reader.FieldCount();
    if (!layout) {
      if (const auto why = FirstRecordProblem(count, s)) {
        out.Flush();
        problem(*why);
        return kExitUsage;
      }
    }
    const std::size_t n = layout ? layout->outcomes : s.outcomes.value_or(count - id_fields);
    if (count != n + id_fields) {
      out.Flush();
      problem(Fields(count) + ", expected " + std::to_string(n + id_fields));
      return kExitUsage;
    }
    if (!layout) {
      layout = LayoutOf(fields, count, s);
      WriteHeader(out, *layout, s);
      if (s.header) continue;
    }
    if (!WriteMarket(out, fields, *layout, s, target, scratch)) {
      problem(scratch.error);
      status = kExitError;
    }
  }
  if (!layout) WriteHeader(out, LayoutOf({}, s.outcomes.value_or(0) + id_fields, s), s);
  if (!out.Flush()) return kExitUsage;
  return status;
}

// A block's output. Record numbers count from the block's first record: only the writer
// knows how many came before.
struct BlockOutput {
  struct Message {
    long record;
    long line;
    std::string text;
  };
  std::string text;
  long records = 0;
  bool passed = false;  // a record of it passed the layout's checks
  bool any_error = false;
  std::vector<Message> messages;
  std::optional<Message> stop;  // a record that ends the run
  bool fault = false;           // a malformed record or a failed read ends the run here
  std::string problem;
};

class BlockWorker {
 public:
  using Result = BlockOutput;

  BlockWorker(const Settings& s, market::Real target, std::string_view path)
      : s_(s),
        target_(target),
        writer_(s.delimiter),
        reader_(s.delimiter, kMaxOutcomes + 2),
        path_(path) {}

  void operator()(const InputBlock& block, BlockOutput& out) {
    block.Start(reader_);
    writer_.Buffer().swap(out.text);
    writer_.Buffer().clear();
    out.records = 0;
    out.passed = out.any_error = false;
    out.messages.clear();
    out.stop.reset();
    const std::size_t id_fields = s_.id ? 1 : 0;
    std::optional<std::string> first_problem;
    if (block.first != nullptr && block.first.get() != layout_for_) {
      layout_for_ = block.first.get();
      first_problem = FirstRecordProblem(block.first->count, s_);
      if (!first_problem) layout_ = LayoutOf(block.first->fields, block.first->count, s_);
    } else if (block.first != nullptr) {
      first_problem = FirstRecordProblem(block.first->count, s_);
    }
    CsvReader::Status status;
    while ((status = reader_.Next()) == CsvReader::Status::kRecord) {
      ++out.records;
      const long line = reader_.Line();
      // The input's first record (when not this block's, the run ended at it already).
      const bool first = block.first != nullptr && line == block.first->line;
      if (first && first_problem) {
        out.stop = BlockOutput::Message{out.records, line, *first_problem};
        break;
      }
      const std::size_t count = reader_.FieldCount();
      if (count != layout_.outcomes + id_fields) {
        out.stop = BlockOutput::Message{
            out.records, line,
            Fields(count) + ", expected " + std::to_string(layout_.outcomes + id_fields)};
        break;
      }
      out.passed = true;
      if (first && s_.header) continue;
      if (!WriteMarket(writer_, reader_.Fields(), layout_, s_, target_, scratch_)) {
        out.messages.push_back({out.records, line, scratch_.error});
        out.any_error = true;
      }
    }
    out.fault = !out.stop && status != CsvReader::Status::kEnd;
    if (out.fault) out.problem = reader_.Describe(path_);
    writer_.Buffer().swap(out.text);
  }

 private:
  const Settings& s_;
  market::Real target_;
  CsvWriter writer_;
  CsvReader reader_;
  std::string_view path_;
  const FirstRecord* layout_for_ = nullptr;
  Layout layout_;
  Scratch scratch_;
};

int RunParallel(const Context& context, const Settings& s, market::Real target,
                const CsvSource& source, unsigned jobs) {
  const std::size_t id_fields = s.id ? 1 : 0;
  int status = kExitOk;
  long records = 0;
  bool header_written = false;
  auto header = [&](std::span<const std::string> fields, std::size_t count) {
    CsvWriter out(*context.out, s.delimiter);
    WriteHeader(out, LayoutOf(fields, count, s), s);
    out.Flush();
    header_written = true;
  };
  auto problem = [&](const BlockOutput::Message& m) {
    PrintProblem(context, "market-batch", RecordProblem(records + m.record, m.line, m.text));
  };
  RunBlocks(
      source.Fd(), jobs, [&] { return BlockWorker(s, target, source.Path()); },
      [&](const InputBlock& block, BlockOutput& out) {
        if (!header_written && out.passed) header(block.first->fields, block.first->count);
        context.out->Write(out.text);
        for (const BlockOutput::Message& m : out.messages) problem(m);
        if (out.any_error) status = kExitError;
        if (!context.out->Flush()) {
          status = kExitUsage;
          return false;
        }
        if (out.stop || out.fault) {
          if (out.stop) {
            problem(*out.stop);
          } else {
            PrintProblem(context, "market-batch", out.problem);
          }
          status = kExitUsage;
          return false;
        }
        records += out.records;
        if (block.input_end && !header_written) header({}, s.outcomes.value_or(0) + id_fields);
        if (!context.out->Flush()) status = kExitUsage;
        return true;
      },
      CutOptions{true, s.delimiter, kMaxOutcomes + 2});
  return status;
}

int RunBatch(const Context& context, const CommandLine& line, unsigned jobs) {
  const Settings& s = line.settings;
  const market::Real target = ReadTarget(line.positional[0], s);
  if (const auto problem = DelimiterProblem(s.delimiter, s.separator)) {
    PrintProblem(context, "market-batch", *problem);
    return kExitUsage;
  }
  const CsvSource source(line.positional.size() > 1 ? line.positional[1] : "-");
  if (source.Fd() < 0) {
    PrintProblem(context, "market-batch", source.Problem());
    return kExitUsage;
  }
  if (jobs > 1) return RunParallel(context, s, target, source, jobs);
  return RunSerial(context, s, target, source);
}

// --jobs, taken out of the arguments before the market options are read; 0 for the cores.
unsigned g_jobs = 0;

int CheckedBatch(const Context& c, const CommandLine& l) {
  if (l.positional.size() > 2) {
    PrintProblem(c, "", "too many arguments");
    std::fwrite(kBatchHelp.data(), 1, kBatchHelp.size(), c.err);
    return kExitUsage;
  }
  return RunBatch(c, l, g_jobs > 0 ? g_jobs : UsableCores());
}

}  // namespace

int MarketBatchCommand(const Context& context, Arguments args) {
  constexpr unsigned kAllowed =
      kWinners | kIn | kOut | kDecimals | kMethod | kRound | kMode | kHeader | kOutcomes | kId;
  std::vector<const char*> rest;
  for (std::size_t i = 0; i < args.size();) {
    if (std::string_view(args[i]) == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    std::string problem;
    if (!ReadJobsOption(args.data(), args.size(), i, g_jobs, problem)) {
      rest.push_back(args[i++]);
    } else if (!problem.empty()) {
      PrintProblem(context, "", problem);
      std::fwrite(kBatchHelp.data(), 1, kBatchHelp.size(), context.err);
      return kExitUsage;
    }
  }
  return RunMarketCommand(context, rest, kAllowed, kBatchHelp, 1, CheckedBatch);
}

}  // namespace payout::cli

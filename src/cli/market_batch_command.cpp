// market-batch: reprice every record of a CSV file, one market per record.
#include <optional>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli/market_common.h"

namespace payout::cli {
namespace {

constexpr std::string_view kBatchHelp =
    "Usage: payoutcalc market-batch [OPTIONS] TARGET [FILE]\n"
    "reprice for every record of a CSV file (or standard input): one market per record.\n"
    "The CSV dialect is batch's (payoutcalc batch --help); the header is written for empty\n"
    "input too.\n";

using market::InputError;
using market::Market;

std::string Fields(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

int RunBatch(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  const long double target = ReadTarget(line.positional[0], s);
  if (const auto problem = DelimiterProblem(s.delimiter, s.separator)) {
    PrintProblem(context, "market-batch", *problem);
    return kExitUsage;
  }
  const CsvSource source(line.positional.size() > 1 ? line.positional[1] : "-");
  if (source.Fd() < 0) {
    PrintProblem(context, "market-batch", source.Problem());
    return kExitUsage;
  }
  CsvWriter out(*context.out, s.delimiter);
  // Flushed before each read that may wait, so records that arrive through a pipe or from a
  // terminal are answered as they come.
  CsvReader reader(source.Fd(), s.delimiter, kMaxOutcomes + 2, [&out] { out.Flush(); });
  const std::size_t id_fields = s.id ? 1 : 0;
  std::optional<std::size_t> n = s.outcomes;
  std::vector<std::string> names;
  std::string id_name = "id";
  int status = kExitOk;
  bool header_written = false;
  long record = 0;
  auto problem = [&](const std::string& text) {
    PrintProblem(context, "market-batch",
                 "record " + std::to_string(record) + " (line " + std::to_string(reader.Line()) +
                     "): " + text);
  };
  auto write_header = [&] {
    if (s.id) out.Field(id_name);
    out.Field("payout");
    for (std::size_t i = 0; i < n.value_or(0); ++i)
      out.Field(names.empty() ? "odds" + std::to_string(i + 1) : names[i]);
    out.Field("new_payout");
    out.Field("error");
    out.EndRecord();
    header_written = true;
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
    if (!n) {
      if (count < id_fields + 2) {
        out.Flush();
        problem(Fields(count) + ": a market needs at least " + Fields(id_fields + 2));
        return kExitUsage;
      }
      if (count - id_fields > static_cast<std::size_t>(kMaxOutcomes)) {
        out.Flush();
        problem(Fields(count) + ": a market has at most " + std::to_string(kMaxOutcomes) +
                " outcomes");
        return kExitUsage;
      }
      n = count - id_fields;
    }
    if (count != *n + id_fields) {
      out.Flush();
      problem(Fields(count) + ", expected " + std::to_string(*n + id_fields));
      return kExitUsage;
    }
    if (s.header && !header_written) {
      if (s.id) id_name = fields[0];
      for (std::size_t i = 0; i < *n; ++i) names.push_back(fields[id_fields + i]);
      write_header();
      continue;
    }
    if (!header_written) write_header();

    if (s.id) out.Field(fields[0]);
    try {
      std::vector<std::string_view> items;
      for (std::size_t i = 0; i < *n; ++i) items.push_back(fields[id_fields + i]);
      Market m = ReadMarket(items, s);
      m.names = names;
      const market::RepricedMarket r =
          market::RepriceAtTarget(m, target, RepriceRequestOf(s, false));
      const market::Measures measures =
          market::Measure(market::ImpliedProbabilities(m.odds), m.winners);
      // Every cell is made before any is written, so a record that fails halfway leaves none.
      std::vector<std::string> cells{Fixed(measures.payout, 6, s)};
      for (std::size_t i = 0; i < *n; ++i) {
        cells.push_back(r.rounded ? RoundedText(r.rounded->prices[i], s) : OddsText(r.odds[i], s));
      }
      cells.push_back(Fixed(r.rounded ? r.rounded->payout : r.payout, 6, s));
      for (const std::string& cell : cells) out.Field(cell);
      out.Field("");
    } catch (const InputError& error) {
      out.Field("");
      for (std::size_t i = 0; i < *n; ++i) out.Field("");
      out.Field("");
      out.Field(error.Message());
      problem(error.Message());
      status = kExitError;
    }
    out.EndRecord();
  }
  if (!header_written) write_header();
  if (!out.Flush()) return kExitUsage;
  return status;
}

int CheckedBatch(const Context& c, const CommandLine& l) {
  if (l.positional.size() > 2) {
    PrintProblem(c, "", "too many arguments");
    std::fwrite(kBatchHelp.data(), 1, kBatchHelp.size(), c.err);
    return kExitUsage;
  }
  return RunBatch(c, l);
}

}  // namespace

int MarketBatchCommand(const Context& context, Arguments args) {
  constexpr unsigned kAllowed =
      kWinners | kIn | kOut | kDecimals | kMethod | kRound | kMode | kHeader | kOutcomes | kId;
  return RunMarketCommand(context, args, kAllowed, kBatchHelp, 1, CheckedBatch);
}

}  // namespace payout::cli

// market-batch: reprice every record of a CSV file, one market per record.
#include <climits>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/market_common.h"
#include "cli/record_stream.h"

namespace payout::cli {
namespace {

constexpr unsigned kAllowed = options::kWinners | options::kIn | options::kOut |
                              options::kDecimals | options::kMethod | options::kRound |
                              options::kMode | options::kHeader | options::kOutcomes |
                              options::kId | options::kJobs;

constexpr std::string_view kUsage =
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

// What one record needs, kept from record to record so that a steady stream of them
// allocates nothing: the market read, the library's workspace and the cells.
struct Scratch {
  // A batch writes neither the fair probabilities nor the parameter: both are left out.
  market::RepriceRequest request;
  Market market;
  market::RepriceWorkspace reprice;
  std::vector<std::string> cells;
  std::string problem;  // why the output format cannot hold an odds
  std::string refusal;  // why the method gives no odds for the market
  std::string error;
};

// The record's odds into `scratch.market`, whose names and winners are the layout's: what
// ReadMarket reads from the fields, without making a market anew. Throws InputError.
void ReadRecordOdds(std::span<const std::string_view> fields, std::size_t n, const Settings& s,
                    Market& m) {
  m.odds.clear();
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view item = fields[i];
    // NAME=ODDS as on the command line; the layout names the outcomes. A field is a few
    // bytes: looked through here rather than by a call of memchr.
    for (std::size_t at = 0; at < item.size(); ++at) {
      if (item[at] == '=') {
        item.remove_prefix(at + 1);
        break;
      }
    }
    try {
      m.odds.push_back(market::ReadOdds(item, s.in, s.separator));
    } catch (const InputError& error) {
      throw InputError("outcome " + std::to_string(i + 1) + ": " + error.Message());
    }
  }
  market::Validate(m);
}

// A failed record's line: its fields empty and the message in the error field, which is kept in
// `error` too.
bool WriteFailure(CsvWriter& out, std::size_t n, const std::string& message, std::string& error) {
  out.Field("");
  for (std::size_t i = 0; i < n; ++i) out.Field("");
  out.Field("");
  out.Field(message);
  if (&error != &message) error = message;
  out.EndRecord();
  return false;
}

// One market's output line. Returns false, with the message in `scratch.error`, when it fails.
bool WriteMarket(CsvWriter& out, std::span<const std::string_view> fields, const Layout& layout,
                 const Settings& s, market::Real target, Scratch& scratch) {
  const std::size_t id_fields = s.id ? 1 : 0;
  const std::size_t n = layout.outcomes;
  if (s.id) out.Field(fields[0]);
  try {
    Market& m = scratch.market;
    ReadRecordOdds(fields.subspan(id_fields), n, s, m);
    const market::RepricedMarket* repriced =
        market::RepriceAtTarget(m, target, scratch.request, scratch.reprice, scratch.refusal);
    // A refusal is written as an InputError would be, without the cost of throwing one.
    if (repriced == nullptr) return WriteFailure(out, n, scratch.refusal, scratch.error);
    const market::RepricedMarket& r = *repriced;
    // Measure's payout, k / the sum of 1/o, without its other measures.
    const market::Real payout = market::PayoutOfOdds(m.odds, m.winners);
    // Every cell is made before any is written, so a record that fails halfway leaves none.
    // The error field is the last cell, so that the record's fields go out in one pass.
    std::vector<std::string>& cells = scratch.cells;
    cells.resize(n + 3);
    cells[0].clear();
    market::AppendDecimals(cells[0], payout, 6, s.separator);
    // Odds the output format cannot hold leave their own field empty and are named in the
    // error field; the record's other fields stand.
    std::string& unwritten = cells[n + 2];
    unwritten.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (r.rounded && s.out == market::OddsFormat::kDecimal) {
        cells[i + 1] = r.rounded->prices[i].Text(s.separator);
        continue;
      }
      const market::Real odds = r.rounded ? r.rounded->prices[i].Value() : r.odds[i];
      if (!market::FormatOddsInto(odds, s.out, s.decimals, s.separator, cells[i + 1],
                                  scratch.problem)) {
        if (!unwritten.empty()) unwritten += "; ";
        // Appended piece by piece: GCC 12 warns -Wrestrict, wrongly, on "…" + std::string.
        unwritten += "outcome ";
        unwritten += std::to_string(i + 1);
        unwritten += ": ";
        unwritten += scratch.problem;
      }
    }
    cells[n + 1].clear();
    market::AppendDecimals(cells[n + 1], r.rounded ? r.rounded->payout : r.payout, 6, s.separator);
    out.Fields(cells);
  } catch (const InputError& e) {
    return WriteFailure(out, n, e.Message(), scratch.error);
  }
  out.EndRecord();
  return true;
}

// One worker's answers: the layout it takes from the input's first record, and each record's
// output line.
class MarketHandler {
 public:
  MarketHandler(const Settings& s, market::Real target) : s_(s), target_(target) {
    scratch_.request = RepriceRequestOf(s, FairProbabilities::kLeftOut);
    scratch_.request.parameter = market::Parameter::kLeftOut;
    // The odds go out as decimals with s.decimals, and the payouts with 6.
    if (s.out == market::OddsFormat::kDecimal) scratch_.request.shown_decimals = s.decimals;
  }

  void Start(const FirstRecord* first) {
    if (first == layout_for_) return;
    layout_for_ = first;
    first_problem_.reset();
    if (first == nullptr) return;
    first_problem_ = FirstRecordProblem(first->count, s_);
    if (first_problem_) return;
    layout_ = LayoutOf(first->fields, first->count, s_);
    scratch_.market.names = layout_.names;
    scratch_.market.winners = s_.winners;
  }

  Verdict Answer(const CsvReader& reader, bool input_first, CsvWriter& out, std::string& message) {
    if (input_first && first_problem_) {
      message = *first_problem_;
      return Verdict::kStops;
    }
    const std::size_t id_fields = s_.id ? 1 : 0;
    const std::size_t count = reader.FieldCount();
    if (count != layout_.outcomes + id_fields) {
      message = Fields(count);
      message += ", expected ";
      message += std::to_string(layout_.outcomes + id_fields);
      return Verdict::kStops;
    }
    if (input_first && s_.header) return Verdict::kSkipped;
    if (WriteMarket(out, reader.Fields(), layout_, s_, target_, scratch_))
      return Verdict::kAnswered;
    message = scratch_.error;
    return Verdict::kFailed;
  }

 private:
  const Settings& s_;
  market::Real target_;
  const FirstRecord* layout_for_ = nullptr;
  std::optional<std::string> first_problem_;
  Layout layout_;
  Scratch scratch_;
};

int RunBatch(const Context& context, const CommandLine& line) {
  const Settings& s = line.settings;
  if (line.positional.size() > 2) {
    PrintProblem(context, "", "too many arguments");
    std::fwrite(kUsage.data(), 1, kUsage.size(), context.err);
    return kExitUsage;
  }
  const market::Real target = ReadTarget(line.positional[0], s);
  if (const auto problem = DelimiterProblem(*s.delimiter, s.separator)) {
    PrintProblem(context, "market-batch", *problem);
    return kExitUsage;
  }
  const CsvSource source(line.positional.size() > 1 ? line.positional[1] : "-");
  if (source.Fd() < 0) {
    PrintProblem(context, "market-batch", source.Problem());
    return kExitUsage;
  }
  const StreamSettings stream{"market-batch", *s.delimiter, kMaxOutcomes + 2,
                              HeaderAt::kFirstRecord, s.jobs > 0 ? s.jobs : UsableCores()};
  return RunRecordStream(
      context, source, stream, [&] { return MarketHandler(s, target); },
      [&s](CsvWriter& out, const FirstRecord* first) {
        const std::size_t id_fields = s.id ? 1 : 0;
        WriteHeader(out,
                    first != nullptr ? LayoutOf(first->fields, first->count, s)
                                     : LayoutOf({}, s.outcomes.value_or(0) + id_fields, s),
                    s);
      });
}

int MarketBatchCommand(const Context& context, Arguments args) {
  return RunMarketCommand(context, args, kAllowed, kUsage, 1, RunBatch);
}

}  // namespace

extern const Subcommand kMarketBatchCommand{"market-batch",     kUsage,  0, INT_MAX,
                                            MarketBatchCommand, kAllowed};

}  // namespace payout::cli

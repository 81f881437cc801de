// The npm package's calls into C++, as embind exports of the WebAssembly module, over the
// packages' shared calls (library/library.h). The package's JavaScript (api.js) checks types
// and shapes and puts decimal odds into the module's memory; these calls read the options,
// run the library and hand back its answers, with each failure as {kind, message} for the
// package to throw.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/csv.h"
#include "library/library.h"
#include "market/margin.h"
#include "market/odds_format.h"
#include "market/rounding.h"
#include "rules/error_text.h"

namespace payout::npm {
namespace {

using emscripten::val;

val Failure(std::string_view kind, std::string_view message) {
  val out = val::object();
  out.set("kind", std::string(kind));
  out.set("message", std::string(message));
  return out;
}

template <class Texts>
val Strings(const Texts& texts) {
  val array = val::array();
  for (const auto& text : texts) array.call<void>("push", std::string(text));
  return array;
}

// A copy of `values` as a JavaScript typed array (Float64Array, Int32Array, Uint8Array): set()
// on a new array, as constructing one from a view of the module's memory takes many times as
// long in V8.
template <class T>
val Copy(const char* type, const std::vector<T>& values) {
  val array = val::global(type).new_(values.size());
  array.call<void>("set", val(emscripten::typed_memory_view(values.size(), values.data())));
  return array;
}

// The separator option: one byte that leaves numbers readable, as payoutcalc takes it.
std::optional<char> Separator(const std::string& text) {
  if (text.size() != 1 || !library::IsUsableSeparator(text[0])) return std::nullopt;
  return text[0];
}

const char kBadSeparator[] = "the separator must be one byte, not a digit, sign, blank or 'e'";

val BoxResult(const library::BoxAnswer& answer, std::initializer_list<const std::string*> texts) {
  if (answer.error == library::ErrorKind::kRefused) {
    return Failure("refused", "refused: " + answer.message + " does not sort after \"0\"");
  }
  if (answer.error != library::ErrorKind::kNone) {
    return Failure(library::ErrorKindName(answer.error), answer.message);
  }
  val out = val::object();
  val array = val::array();
  for (const std::string* text : texts) array.call<void>("push", *text);
  out.set("texts", array);
  return out;
}

val Rate(std::string win, std::string draw, std::string loss, std::string separator) {
  const auto s = Separator(separator);
  if (!s) return Failure("usage", kBadSeparator);
  const library::BoxAnswer a = library::Rate(win, draw, loss, *s);
  return BoxResult(a, {&a.rate});
}

val Convert(std::string rate, std::string target, std::string win, std::string draw,
            std::string loss, std::string separator) {
  const auto s = Separator(separator);
  if (!s) return Failure("usage", kBadSeparator);
  const library::BoxAnswer a = library::Convert(rate, target, win, draw, loss, *s);
  return BoxResult(a, {&a.odds[0], &a.odds[1], &a.odds[2]});
}

val Quote(std::string win, std::string draw, std::string loss, std::string target,
          std::string separator) {
  const auto s = Separator(separator);
  if (!s) return Failure("usage", kBadSeparator);
  const library::BoxAnswer a = library::Quote(win, draw, loss, target, *s);
  return BoxResult(a, {&a.rate, &a.odds[0], &a.odds[1], &a.odds[2]});
}

// batch(csv, separator, delimiter): the CSV text that `payoutcalc batch` writes for the same
// input, read and written in payoutcalc's one CSV dialect. An empty delimiter is the default,
// as --delimiter left out.
val Batch(std::string csv, std::string separator, std::string delimiter_text) {
  const auto s = Separator(separator);
  if (!s) return Failure("usage", kBadSeparator);
  if (delimiter_text.size() > 1) return Failure("usage", "the delimiter must be one byte");
  const char delimiter = delimiter_text.empty() ? cli::DefaultDelimiter(*s) : delimiter_text[0];
  if (const auto problem = cli::DelimiterProblem(delimiter, *s)) return Failure("usage", *problem);

  constexpr std::size_t kFields = 4;
  cli::CsvReader reader(delimiter, kFields);
  reader.Reset(csv, 1, true);
  std::vector<std::string> fields;  // every record's four fields, "" where it has fewer
  std::vector<std::uint32_t> counts;
  cli::CsvReader::Status status;
  bool first = true;
  while ((status = reader.Next()) == cli::CsvReader::Status::kRecord) {
    const auto record = reader.Fields();
    // A first record that begins with "win" in any case is a header.
    if (first) {
      first = false;
      const std::string_view head = record[0];
      if (head.size() == 3 && (head[0] | 0x20) == 'w' && (head[1] | 0x20) == 'i' &&
          (head[2] | 0x20) == 'n') {
        continue;
      }
    }
    for (std::size_t i = 0; i < kFields; ++i) {
      fields.emplace_back(i < record.size() ? record[i] : std::string_view());
    }
    counts.push_back(static_cast<std::uint32_t>(reader.FieldCount()));
  }
  if (status != cli::CsvReader::Status::kEnd) return Failure("usage", reader.Describe("input"));

  const std::size_t n = counts.size();
  std::vector<std::string_view> columns(kFields * n);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t i = 0; i < kFields; ++i) columns[i * n + r] = fields[r * kFields + i];
  }
  auto column = [&](std::size_t i) { return std::span(columns).subspan(i * n, n); };
  const library::BatchRecords records{n, column(0), column(1), column(2), column(3), counts};
  library::BatchCells cells;
  library::Batch(records, *s, 1, cells);

  cli::CsvWriter writer(delimiter);
  for (const std::string_view name : library::kBatchColumns) writer.Field(name);
  writer.EndRecord();
  const std::string initial_target = library::InitialTarget(*s);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t i = 0; i < 3; ++i) writer.Field(fields[r * kFields + i]);
    writer.Field(counts[r] >= 4 ? std::string_view(fields[r * kFields + 3])
                                : std::string_view(initial_target));
    for (std::size_t c = 0; c < library::kBatchCells; ++c) writer.Field(cells.Cell(r, c));
    writer.EndRecord();
  }
  val out = val::object();
  out.set("text", writer.Buffer());
  return out;
}

val Names() {
  val out = val::object();
  out.set("methods", Strings(library::MethodNames()));
  out.set("formats", Strings(library::OddsFormatNames()));
  std::vector<std::string_view> parameters;
  for (const market::MethodRow& method : market::MethodTable()) {
    parameters.push_back(method.parameter_name);
  }
  out.set("parameters", Strings(parameters));
  out.set("options", Strings(library::OptionKeywords()));
  return out;
}

// ---- Markets: many in one call.

// A request's option that is not a name the library knows is a usage error, worded as the
// workbench words a bad field.
struct UsageError {
  std::string message;
};

std::string BadValue(std::string_view option, std::string_view text) {
  return "bad value for " + std::string(option) + ": '" + std::string(text) + "'";
}

template <class T, class Parse>
void ReadName(const val& request, const char* option, Parse parse, T& value) {
  const val v = request[option];
  if (v.isUndefined()) return;
  const std::string text = v.as<std::string>();
  const auto parsed = parse(text);
  if (!parsed) throw UsageError{BadValue(option, text)};
  value = *parsed;
}

int ReadCount(const val& request, const char* option, int low, int high, int value) {
  const val v = request[option];
  if (v.isUndefined()) return value;
  const double d = v.as<double>();
  if (!(d >= low && d <= high) || d != std::floor(d)) {
    throw UsageError{BadValue(option, v.call<std::string>("toString"))};
  }
  return static_cast<int>(d);
}

library::OnError ReadOnError(const val& request) {
  const val v = request["errors"];
  if (v.isUndefined()) return library::OnError::kStop;
  const std::string text = v.as<std::string>();
  if (text == "raise") return library::OnError::kStop;
  if (text == "nan") return library::OnError::kNan;
  throw UsageError{BadValue("errors", text)};
}

// The odds of a request: decimal numbers in the module's memory (values, a pointer), or texts.
struct OddsInput {
  std::vector<std::string> texts;
  std::vector<std::string_view> views;
  library::MarketOdds odds;
};

void ReadOdds(const val& request, const char* format_option, OddsInput& in) {
  library::MarketOdds& odds = in.odds;
  odds.markets = request["markets"].as<std::size_t>();
  odds.outcomes = request["outcomes"].as<std::size_t>();
  ReadName(request, format_option, market::ParseOddsFormat, odds.format);
  odds.winners = ReadCount(request, "winners", 1, 1 << 30, 1);
  if (const val texts = request["texts"]; !texts.isUndefined()) {
    in.texts = emscripten::vecFromJSArray<std::string>(texts);
    in.views.assign(in.texts.begin(), in.texts.end());
    odds.texts = in.views.data();
  } else {
    odds.values = reinterpret_cast<const double*>(request["values"].as<std::uintptr_t>());
  }
}

// The call's answer, or its first failure in "raise" mode, with the market's index.
val Answer(const library::Problems& problems, library::OnError on_error, val out) {
  if (problems.Any() && on_error == library::OnError::kStop) {
    val failure = Failure("market", ErrorBoxText(problems.first_reason));
    failure.set("market", static_cast<double>(problems.first));
    return failure;
  }
  return out;
}

val MeasuresCall(const OddsInput& in, library::OnError on_error) {
  const std::size_t m = in.odds.markets;
  std::vector<double> booksum(m), payout(m), overround(m), hold(m);
  library::Problems problems;
  library::Measures(in.odds, {booksum.data(), payout.data(), overround.data(), hold.data()},
                    on_error, problems);
  val out = val::object();
  out.set("booksum", Copy("Float64Array", booksum));
  out.set("payout", Copy("Float64Array", payout));
  out.set("overround", Copy("Float64Array", overround));
  out.set("hold", Copy("Float64Array", hold));
  return Answer(problems, on_error, out);
}

// The status of each market: the method's ("closed form", "converged") where it is answered,
// else why not, in payoutcalc's words.
std::vector<std::string> Statuses(const std::vector<std::uint8_t>& codes,
                                  const library::Problems& problems) {
  std::vector<std::string> out(codes.size());
  for (std::size_t m = 0; m < codes.size(); ++m) {
    if (m < problems.reasons.size() && !problems.reasons[m].empty()) {
      out[m] = ErrorBoxText(problems.reasons[m]);
    } else if (codes[m] != library::kNoMarket) {
      out[m] = market::StatusName(static_cast<market::Status>(codes[m]));
    }
  }
  return out;
}

val DevigCall(const val& request, const OddsInput& in, library::OnError on_error) {
  market::Method method = market::Method::kMultiplicative;
  ReadName(request, "method", market::ParseMethod, method);
  const bool full = request["full"].as<bool>();
  const std::size_t m = in.odds.markets, cells = m * in.odds.outcomes;
  // The probabilities go into the buffer the package gives, the rest into new arrays.
  double* const probabilities = reinterpret_cast<double*>(request["outAt"].as<std::uintptr_t>());
  std::vector<double> fair_odds, parameter, residual;
  std::vector<std::uint8_t> flagged, status;
  std::vector<std::int32_t> iterations;
  library::DevigOut out{probabilities};
  if (full) {
    fair_odds.resize(cells);
    flagged.resize(cells);
    parameter.resize(m);
    iterations.resize(m);
    residual.resize(m);
    status.resize(m);
    out = {probabilities,     fair_odds.data(), flagged.data(), parameter.data(),
           iterations.data(), residual.data(),  status.data()};
  }
  library::Problems problems;
  library::Devig(in.odds, method, out, on_error, problems);
  val answer = val::object();
  if (full) {
    answer.set("fairOdds", Copy("Float64Array", fair_odds));
    answer.set("flagged", Copy("Uint8Array", flagged));
    answer.set("parameter", Copy("Float64Array", parameter));
    answer.set("iterations", Copy("Int32Array", iterations));
    answer.set("residual", Copy("Float64Array", residual));
    answer.set("status", Strings(Statuses(status, problems)));
  }
  return Answer(problems, on_error, answer);
}

val RepriceCall(const val& request, const OddsInput& in, library::OnError on_error) {
  library::RepriceOptions options;
  ReadName(request, "method", market::ParseMethod, options.method);
  ReadName(request, "out", market::ParseOddsFormat, options.out);
  ReadName(request, "mode", market::ParseRoundingMode, options.mode);
  if (const val v = request["round"]; !v.isUndefined()) {
    const std::string text = v.as<std::string>();
    if (text != "none") {
      options.grid = market::ParseGrid(text);
      if (!options.grid) throw UsageError{BadValue("round", text)};
    }
  }
  std::string problem;
  const val target = request["target"];
  const bool read =
      target.isString()
          ? library::TargetOfText(target.as<std::string>(), '.', options.target, problem)
          : library::TargetOfNumber(target.as<double>(), options.target, problem);
  if (!read) return Failure("market", ErrorBoxText(problem));
  const std::size_t cells = in.odds.markets * in.odds.outcomes;
  const bool texts = options.out == market::OddsFormat::kFractional;
  std::vector<double> figures(texts ? 0 : cells);
  std::vector<std::string> written(texts ? cells : 0);
  library::Problems problems;
  library::Reprice(in.odds, options,
                   {texts ? nullptr : figures.data(), texts ? written.data() : nullptr}, on_error,
                   problems);
  val answer = val::object();
  if (texts) {
    answer.set("texts", Strings(written));
  } else {
    answer.set("figures", Copy("Float64Array", figures));
  }
  return Answer(problems, on_error, answer);
}

val ConvertCall(const val& request, const OddsInput& in) {
  market::OddsFormat dst = market::OddsFormat::kDecimal;
  ReadName(request, "dst", market::ParseOddsFormat, dst);
  const val decimals = request["decimals"];
  const bool texts = dst == market::OddsFormat::kFractional || !decimals.isUndefined();
  const int places = ReadCount(request, "decimals", 0, 18, 3);
  const std::size_t n = in.odds.markets;
  std::vector<double> figures(texts ? 0 : n);
  std::vector<std::string> written(texts ? n : 0);
  library::Problems problems;
  library::ConvertOddsValues(in.odds, dst, places, texts ? nullptr : figures.data(),
                             texts ? written.data() : nullptr, library::OnError::kStop, problems);
  val answer = val::object();
  if (texts) {
    answer.set("texts", Strings(written));
  } else {
    answer.set("figures", Copy("Float64Array", figures));
  }
  return Answer(problems, library::OnError::kStop, answer);
}

// markets(request): the one entry of the market calls. The request holds op ("measures",
// "devig", "reprice", "convert"), the odds (values or texts, markets, outcomes) and the options
// as api.js passes them.
val Markets(val request) {
  try {
    const std::string op = request["op"].as<std::string>();
    OddsInput in;
    ReadOdds(request, op == "convert" ? "src" : "fmt", in);
    if (op == "convert") {
      // Values on their own: the shape of a market does not apply.
      if (in.odds.values != nullptr && in.odds.format == market::OddsFormat::kFractional) {
        return Failure("market", "fractional odds are texts (\"5/4\"), not numbers.");
      }
      return ConvertCall(request, in);
    }
    const library::OnError on_error = ReadOnError(request);
    if (const auto problem = library::ShapeProblem(in.odds)) {
      return Failure("market", ErrorBoxText(*problem));
    }
    if (op == "measures") return MeasuresCall(in, on_error);
    if (op == "devig") return DevigCall(request, in, on_error);
    return RepriceCall(request, in, on_error);
  } catch (const UsageError& error) {
    return Failure("usage", error.message);
  }
}

}  // namespace
}  // namespace payout::npm

EMSCRIPTEN_BINDINGS(payoutcalc) {
  emscripten::function("rate", &payout::npm::Rate);
  emscripten::function("convert", &payout::npm::Convert);
  emscripten::function("quote", &payout::npm::Quote);
  emscripten::function("batch", &payout::npm::Batch);
  emscripten::function("names", &payout::npm::Names);
  emscripten::function("markets", &payout::npm::Markets);
}

// payoutcalc._core: the library layer for Python. Only conversions live here: texts to their
// UTF-8 bytes and back, arrays read in place, the answers into new arrays; payoutcalc/__init__.py
// turns the kinds and problems into exceptions and frames.
//
// Every loop runs with the interpreter's lock released; the views into Python's strings that it
// reads stay valid because the objects are held for the whole call.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library.h"

namespace py = pybind11;
namespace lib = payout::library;
using payout::market::OddsFormat;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The UTF-8 bytes of a str, without a copy; a TypeError for anything else.
std::string_view Utf8(PyObject* object, const char* what) {
  // The view points at the UTF-8 form that CPython caches inside the str, so it stays valid only
  // while `object` is alive. A str that cannot be encoded, such as one holding a lone surrogate,
  // makes the call return null, and its Python error is rethrown.
  if (!PyUnicode_Check(object)) {
    throw py::type_error(std::string(what) + " must be a str, not " + Py_TYPE(object)->tp_name);
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) throw py::error_already_set();
  return {data, static_cast<std::size_t>(size)};
}

// Borrows the handle's pointer; no reference is taken, so the caller must keep the object alive
// for as long as the view is used.
std::string_view Utf8(const py::handle& object, const char* what) {
  return Utf8(object.ptr(), what);
}

// A Python str of box text bytes; never fails on bytes that are not UTF-8.
py::str Text(std::string_view text) {
  // With "surrogateescape", bytes that are not valid UTF-8 become lone surrogates instead of
  // raising, so any byte string the library returns can be handed back.
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (object == nullptr) throw py::error_already_set();
  // The decode returns a new reference, and reinterpret_steal takes it over without another
  // increment.
  return py::reinterpret_steal<py::str>(object);
}

// The check counts UTF-8 bytes, not characters: "," passes, but "é" is two bytes and is rejected
// before the library ever sees it.
char Separator(const py::str& separator) {
  const std::string_view bytes = Utf8(separator, "separator");
  if (bytes.size() != 1)
    throw py::value_error("the separator must be one byte: '" + std::string(bytes) + "'");
  if (!lib::IsUsableSeparator(bytes[0])) {
    throw py::value_error("unusable separator: '" + std::string(bytes) + "'");
  }
  return bytes[0];
}

// The tuple is (error kind as int, message, rate, (three odds texts)); every text goes through
// Text so non-UTF-8 bytes survive.
py::tuple Answer(const lib::BoxAnswer& answer) {
  return py::make_tuple(
      static_cast<int>(answer.error), Text(answer.message), Text(answer.rate),
      py::make_tuple(Text(answer.odds[0]), Text(answer.odds[1]), Text(answer.odds[2])));
}

py::tuple Rate(const py::str& win, const py::str& draw, const py::str& loss,
               const py::str& separator) {
  // The separator is checked first, so a bad separator is reported even when the texts are also
  // wrong; the views passed on point into the argument strs, which outlive the call.
  const char sep = Separator(separator);
  return Answer(lib::Rate(Utf8(win, "win"), Utf8(draw, "draw"), Utf8(loss, "loss"), sep));
}

py::tuple Convert(const py::str& rate, const py::str& target, const py::str& win,
                  const py::str& draw, const py::str& loss, const py::str& separator) {
  const char sep = Separator(separator);
  return Answer(lib::Convert(Utf8(rate, "rate"), Utf8(target, "target"), Utf8(win, "win"),
                             Utf8(draw, "draw"), Utf8(loss, "loss"), sep));
}

py::tuple Quote(const py::str& win, const py::str& draw, const py::str& loss, const py::str& target,
                const py::str& separator) {
  const char sep = Separator(separator);
  return Answer(lib::Quote(Utf8(win, "win"), Utf8(draw, "draw"), Utf8(loss, "loss"),
                           Utf8(target, "target"), sep));
}

// A one-dimensional object array of `count` items, as NumPy hands it over.
py::array ObjectColumn(const py::handle& column, std::size_t count, const char* name) {
  // ensure returns an empty handle rather than raising when conversion fails, which the `!array`
  // test catches; if the column was not already an array, the converted copy is held by this
  // local.
  py::array array = py::array::ensure(column);
  if (!array || array.dtype().kind() != 'O' || array.ndim() != 1 ||
      static_cast<std::size_t>(array.shape(0)) != count) {
    throw py::type_error(std::string("column ") + name + " must be a 1-D object array of " +
                         std::to_string(count) + " items");
  }
  return array;
}

// The views of items [begin, end) of a column's texts, into `views`. An item that is not a str
// goes through `cell`, which gives its text or None for a missing value (kept alive in `held`);
// None reads as the empty field, and in the target column as a record without a target.
void Column(const py::array& array, std::size_t begin, std::size_t end, const char* name,
            const py::function& cell, std::vector<py::object>& held,
            std::vector<std::string_view>& views, std::vector<std::uint32_t>* fields = nullptr) {
  // Views are reset each chunk so a None item is read as an empty field; every record in `fields`
  // starts at 4, and a None target lowers it to 3.
  views.assign(end - begin, std::string_view());
  if (fields != nullptr) fields->assign(end - begin, 4);
  // The column is indexed through its stride rather than as contiguous memory, because
  // ObjectColumn does not ask for a C-ordered copy.
  const auto stride = array.strides(0);
  const char* base = static_cast<const char*>(array.data());
  for (std::size_t i = begin; i < end; ++i) {
    // A borrowed pointer: the array keeps the item alive, so no reference is taken here.
    PyObject* item =
        *reinterpret_cast<PyObject* const*>(base + static_cast<py::ssize_t>(i) * stride);
    // Cell's result goes into `held`, which keeps it, and so its UTF-8 view, alive until the next
    // chunk clears `held`; a result that is neither str nor None makes Utf8 raise a TypeError.
    if (!PyUnicode_Check(item)) {
      held.push_back(cell(py::handle(item)));
      item = held.back().ptr();
    }
    if (item == Py_None) {
      if (fields != nullptr) (*fields)[i - begin] = 3;
      continue;
    }
    views[i - begin] = Utf8(item, name);
  }
}

// One Python str for each distinct short cell text of a column, up to a bound: batch's cells
// repeat (rates, prices, the empty error), and a new object each would cost more than answering
// the record. An open-addressing table with the texts inline, small enough to stay in cache.
class TextCache {
 public:
  // Value-initialising the slots leaves every object pointer null, which Get reads as an empty
  // slot.
  TextCache() : slots_(kSlots) {}
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  // Drops the one reference the cache owns for each filled slot; the strs already handed out keep
  // their own references.
  ~TextCache() {
    for (const Slot& slot : slots_) Py_XDECREF(slot.object);
  }

  // A new reference to the str of `text`.
  PyObject* Get(std::string_view text) {
    // Most records' error cell: no lookup for it.
    if (text.empty()) return empty_.inc_ref().ptr();
    // Texts over 22 bytes are never cached; each call makes a fresh str.
    if (text.size() > kLongest) return Text(text).release().ptr();
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    // Linear probing over at most 16 slots from `hash & (kSlots - 1)`; the mask equals a modulo
    // only because kSlots is a power of two.
    for (std::size_t probe = 0, at = hash & (kSlots - 1); probe < kProbes;
         ++probe, at = (at + 1) & (kSlots - 1)) {
      Slot& slot = slots_[at];
      // Reaching an empty slot means the text is not in the table. It is stored only while fewer
      // than 24576 (three quarters of 32768) slots are in use; after that, new texts still get a
      // str, just an uncached one.
      if (slot.object == nullptr) {
        PyObject* object = Text(text).release().ptr();
        if (used_ < kSlots / 4 * 3) {
          ++used_;
          slot = Slot{hash, object, static_cast<std::uint8_t>(text.size()), {}};
          std::memcpy(slot.text, text.data(), text.size());
          // Two references now exist, one kept by the slot and one returned to the caller.
          Py_INCREF(object);
        }
        return object;
      }
      // The hash and size are compared before the bytes, so most mismatches skip the memcmp.
      if (slot.hash == hash && slot.size == text.size() &&
          std::memcmp(slot.text, text.data(), text.size()) == 0) {
        Py_INCREF(slot.object);
        return slot.object;
      }
    }
    // All 16 probed slots hold other texts, so this text gets an uncached str.
    return Text(text).release().ptr();
  }

 private:
  // Each Slot is 40 bytes (8 + 8 + 1 + 23), so one table is 32768 × 40 = 1,310,720 bytes, and
  // Batch keeps one table per output column.
  static constexpr std::size_t kSlots = std::size_t{1} << 15;
  static constexpr std::size_t kProbes = 16;
  static constexpr std::size_t kLongest = 22;
  struct Slot {
    std::uint64_t hash;
    PyObject* object;
    // The size fits a byte because only texts of at most kLongest bytes are stored.
    std::uint8_t size;
    char text[kLongest + 1];
  };
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  py::str empty_{""};
};

// batch over four object columns (target may be None) in chunks, so that the room for the texts
// and cells is made once; returns the five computed columns and the number of failed records.
py::tuple Batch(const py::handle& win, const py::handle& draw, const py::handle& loss,
                const py::handle& target, std::size_t count, const py::str& separator,
                unsigned jobs, const py::function& cell) {
  // All arguments are validated before any column is built; a target of None skips the target
  // column entirely.
  const char sep = Separator(separator);
  const py::array win_array = ObjectColumn(win, count, "win");
  const py::array draw_array = ObjectColumn(draw, count, "draw");
  const py::array loss_array = ObjectColumn(loss, count, "loss");
  std::optional<py::array> target_array;
  if (!target.is_none()) target_array = ObjectColumn(target, count, "target");

  py::module_ numpy = py::module_::import("numpy");
  std::vector<py::array> columns;
  for (std::size_t c = 0; c < lib::kBatchCells; ++c) {
    // numpy.empty with dtype object fills every item with None, so each item already holds a
    // reference that the write loop must release.
    columns.push_back(numpy.attr("empty")(count, "object"));  // None in every item
  }
  // Chunks are 32768 records, or 131072 (32768 << 2) when jobs > 1, which gives the worker threads
  // larger pieces.
  const std::size_t chunk = std::size_t{1} << 15 << (jobs > 1 ? 2 : 0);
  std::vector<std::string_view> win_texts, draw_texts, loss_texts, target_texts;
  std::vector<std::uint32_t> fields;
  std::vector<py::object> held;
  lib::BatchCells cells;
  std::vector<std::unique_ptr<TextCache>> caches;
  for (std::size_t c = 0; c < lib::kBatchCells; ++c)
    caches.push_back(std::make_unique<TextCache>());
  std::size_t failed = 0;
  // `held` is cleared at the start of each chunk, dropping the cell results whose views the
  // previous chunk used.
  for (std::size_t begin = 0; begin < count; begin += chunk) {
    const std::size_t end = std::min(count, begin + chunk);
    held.clear();
    Column(win_array, begin, end, "win", cell, held, win_texts);
    Column(draw_array, begin, end, "draw", cell, held, draw_texts);
    Column(loss_array, begin, end, "loss", cell, held, loss_texts);
    // Without a target column, target_texts and fields stay empty for every chunk.
    if (target_array)
      Column(*target_array, begin, end, "target", cell, held, target_texts, &fields);
    lib::BatchRecords records;
    records.count = end - begin;
    records.win = win_texts;
    records.draw = draw_texts;
    records.loss = loss_texts;
    records.target = target_texts;
    records.field_counts = fields;
    {
      // The lock can be released because every view points into strs owned by the column arrays or
      // by `held`, and no Python object is touched until the lock is reacquired.
      py::gil_scoped_release release;
      lib::Batch(records, sep, jobs, cells);
    }
    // cells is refilled for each chunk, so its failure count is summed here.
    failed += cells.failed;
    for (std::size_t c = 0; c < lib::kBatchCells; ++c) {
      PyObject** items = static_cast<PyObject**>(columns[c].mutable_data());
      TextCache& cache = *caches[c];
      for (std::size_t r = begin; r < end; ++r) {
        // Each new reference from Get goes into the array, and the reference it replaces, None on
        // the first write, is released afterwards.
        PyObject* old = items[r];
        // Cells are indexed within the chunk, so record r is row r - begin of this chunk's cells.
        items[r] = cache.Get(cells.Cell(r - begin, c));
        Py_XDECREF(old);
      }
    }
  }
  py::list out;
  for (py::array& column : columns) out.append(column);
  // Returns (list of the computed columns, total number of failed records).
  return py::make_tuple(out, failed);
}

OddsFormat FormatOf(const std::string& name) {
  if (const auto format = payout::market::ParseOddsFormat(name)) return *format;
  throw py::value_error("unknown odds format: '" + name + "'");
}

payout::market::Method MethodOf(const std::string& name) {
  if (const auto method = payout::market::ParseMethod(name)) return *method;
  throw py::value_error("unknown method: '" + name + "'");
}

// The markets of a 2-D array: float64 numbers read in place, or an object array of str.
struct Markets {
  // odds points into numbers, objects or texts, so all three must live as long as it does.
  lib::MarketOdds odds;
  std::optional<DoubleArray> numbers;
  std::optional<py::array> objects;
  std::vector<std::string_view> texts;
};

std::unique_ptr<Markets> ReadMarkets(const py::array& array, const std::string& format, int winners,
                                     const py::str& separator) {
  auto m = std::make_unique<Markets>();
  m->odds.format = FormatOf(format);
  m->odds.winners = winners;
  m->odds.separator = Separator(separator);
  // The 2-D check comes after the format, winners and separator are parsed, so an unknown format
  // is reported first.
  if (array.ndim() != 2) throw py::value_error("odds must be a 2-D array, one market a row");
  m->odds.markets = static_cast<std::size_t>(array.shape(0));
  m->odds.outcomes = static_cast<std::size_t>(array.shape(1));
  if (array.dtype().kind() == 'O') {
    // A C-ordered array puts the item for market m and outcome o at m × outcomes + o; for example,
    // with 3 outcomes, market 1 and outcome 2 is item 5. Every item must be a str, and there is no
    // cell callback here.
    m->objects = py::array::ensure(array, py::array::c_style);
    const std::size_t size = m->odds.markets * m->odds.outcomes;
    PyObject* const* items = static_cast<PyObject* const*>(m->objects->data());
    m->texts.resize(size);
    for (std::size_t i = 0; i < size; ++i) m->texts[i] = Utf8(items[i], "odds text");
    m->odds.texts = m->texts.data();
  } else {
    // forcecast converts integer or other numeric arrays to a float64 copy; ensure gives an empty
    // handle when no conversion exists.
    m->numbers = DoubleArray::ensure(array);
    if (!*m->numbers) throw py::type_error("odds must be numbers or texts");
    m->odds.values = m->numbers->data();
  }
  // The library's shape check runs only after the numbers or texts are read, and its message
  // becomes a ValueError.
  if (const auto problem = lib::ShapeProblem(m->odds)) throw py::value_error(*problem);
  return m;
}

// `nan` selects kNan; otherwise the library stops at a failing market.
lib::OnError OnErrorOf(bool nan) { return nan ? lib::OnError::kNan : lib::OnError::kStop; }

// (first market without an answer or -1, its reason, every reason or None)
py::tuple ProblemsOf(const lib::Problems& problems) {
  // Reasons stay None when the library recorded none; first becomes -1 when Any() is false, but
  // first_reason is converted either way.
  py::object reasons = py::none();
  if (!problems.reasons.empty()) {
    py::list list;
    for (const std::string& reason : problems.reasons) list.append(Text(reason));
    reasons = list;
  }
  const long first = problems.Any() ? static_cast<long>(problems.first) : -1;
  return py::make_tuple(first, Text(problems.first_reason), reasons);
}

py::tuple Measures(const py::array& array, const std::string& format, int winners,
                   const py::str& separator, bool nan) {
  const auto m = ReadMarkets(array, format, winners, separator);
  const auto n = static_cast<py::ssize_t>(m->odds.markets);
  // The four output arrays have one entry per market and are filled by the library while the lock
  // is released.
  DoubleArray booksum(n), payout(n), overround(n), hold(n);
  const lib::MeasuresOut out{booksum.mutable_data(), payout.mutable_data(),
                             overround.mutable_data(), hold.mutable_data()};
  lib::Problems problems;
  {
    py::gil_scoped_release release;
    lib::Measures(m->odds, out, OnErrorOf(nan), problems);
  }
  return py::make_tuple(py::make_tuple(booksum, payout, overround, hold), ProblemsOf(problems));
}

py::tuple Devig(const py::array& array, const std::string& method, const std::string& format,
                int winners, const py::str& separator, bool nan, bool full) {
  const auto m = ReadMarkets(array, format, winners, separator);
  const payout::market::Method which = MethodOf(method);
  const auto rows = static_cast<py::ssize_t>(m->odds.markets);
  const auto cols = static_cast<py::ssize_t>(m->odds.outcomes);
  DoubleArray probabilities({rows, cols});
  lib::DevigOut out;
  out.probabilities = probabilities.mutable_data();
  // When `full` is false, extra stays an empty tuple and the optional pointers of `out` keep their
  // defaults.
  py::tuple extra;
  if (full) {
    DoubleArray fair_odds({rows, cols}), parameter(rows), residual(rows);
    // flagged has one entry per outcome, while status, parameter, iterations and residual have one
    // per market.
    py::array_t<std::uint8_t> flagged({rows, cols}), status(rows);
    py::array_t<std::int32_t> iterations(rows);
    out.fair_odds = fair_odds.mutable_data();
    out.flagged = flagged.mutable_data();
    out.parameter = parameter.mutable_data();
    out.iterations = iterations.mutable_data();
    out.residual = residual.mutable_data();
    out.status = status.mutable_data();
    extra = py::make_tuple(fair_odds, flagged, parameter, iterations, residual, status);
  }
  lib::Problems problems;
  {
    py::gil_scoped_release release;
    lib::Devig(m->odds, which, out, OnErrorOf(nan), problems);
  }
  return py::make_tuple(probabilities, extra, ProblemsOf(problems));
}

// The answer of reprice and convert_odds: the array of figures, or a list of the texts.
py::object FiguresOrTexts(const std::optional<DoubleArray>& figures,
                          const std::vector<std::string>& cells, bool texts) {
  // When `texts` is false, `figures` was emplaced by the caller, so dereferencing it is valid.
  if (!texts) return *figures;
  py::list list;
  for (const std::string& cell : cells) list.append(Text(cell));
  return list;
}

py::tuple Reprice(const py::array& array, const py::object& target, const std::string& method,
                  const std::string& format, int winners, const py::str& separator,
                  const std::string& out_format, const py::object& grid, const std::string& mode,
                  int decimals, bool texts, bool nan) {
  const auto m = ReadMarkets(array, format, winners, separator);
  lib::RepriceOptions options;
  options.method = MethodOf(method);
  options.out = FormatOf(out_format);
  options.decimals = decimals;
  // A grid of None leaves options.grid unset; any other value must be a str that ParseGrid
  // accepts.
  if (!grid.is_none()) {
    const std::string name = py::cast<std::string>(grid);
    const auto parsed = payout::market::ParseGrid(name);
    if (!parsed) throw py::value_error("unknown grid: '" + name + "' (2, 3, ladder or None)");
    options.grid = parsed;
  }
  const auto parsed_mode = payout::market::ParseRoundingMode(mode);
  if (!parsed_mode) throw py::value_error("unknown mode: '" + mode + "' (nearest, down, target)");
  options.mode = *parsed_mode;
  std::string problem;
  // A str target is parsed with the markets' separator; anything else is cast to a float, and a
  // failed cast raises pybind11's cast error.
  const bool target_ok =
      PyUnicode_Check(target.ptr())
          ? lib::TargetOfText(Utf8(target, "target"), m->odds.separator, options.target, problem)
          : lib::TargetOfNumber(py::cast<double>(target), options.target, problem);
  if (!target_ok) throw py::value_error(problem);
  // Fractional output is always returned as texts, whatever `texts` asked for.
  if (options.out == OddsFormat::kFractional) texts = true;

  const auto rows = static_cast<py::ssize_t>(m->odds.markets);
  const auto cols = static_cast<py::ssize_t>(m->odds.outcomes);
  const std::size_t size = m->odds.markets * m->odds.outcomes;
  std::optional<DoubleArray> figures;
  std::vector<std::string> cells;
  lib::RepriceOut out;
  if (texts) {
    cells.resize(size);
    out.texts = cells.data();
  } else {
    // The figures take the same rows × cols shape as the markets.
    figures.emplace(std::vector<py::ssize_t>{rows, cols});
    out.figures = figures->mutable_data();
  }
  lib::Problems problems;
  {
    py::gil_scoped_release release;
    lib::Reprice(m->odds, options, out, OnErrorOf(nan), problems);
  }
  return py::make_tuple(FiguresOrTexts(figures, cells, texts), ProblemsOf(problems));
}

py::tuple ConvertOdds(const py::array& array, const std::string& src, const std::string& dst,
                      int decimals, bool texts, const py::str& separator) {
  // One value a row of one "outcome": the shape rule of markets does not apply.
  lib::MarketOdds odds;
  // Each element of the input, whatever its shape, is read as a market of one outcome, because
  // `markets` is the total element count.
  odds.format = FormatOf(src);
  odds.separator = Separator(separator);
  const OddsFormat to = FormatOf(dst);
  // As in Reprice, fractional output forces texts.
  if (to == OddsFormat::kFractional) texts = true;
  odds.markets = static_cast<std::size_t>(array.size());
  odds.outcomes = 1;
  std::optional<DoubleArray> numbers;
  std::optional<py::array> objects;
  std::vector<std::string_view> views;
  if (array.dtype().kind() == 'O') {
    // The C-ordered copy flattens the array in row-major order, so the output list follows that
    // order.
    objects = py::array::ensure(array, py::array::c_style);
    PyObject* const* items = static_cast<PyObject* const*>(objects->data());
    views.resize(odds.markets);
    for (std::size_t i = 0; i < odds.markets; ++i) views[i] = Utf8(items[i], "odds text");
    odds.texts = views.data();
  } else {
    // Fractional odds must arrive as an object array of strs; a numeric array is rejected before
    // any conversion.
    if (odds.format == OddsFormat::kFractional) {
      throw py::type_error("fractional odds are texts (\"5/4\"), not numbers");
    }
    numbers = DoubleArray::ensure(array);
    if (!*numbers) throw py::type_error("odds must be numbers or texts");
    odds.values = numbers->data();
  }
  std::optional<DoubleArray> figures;
  std::vector<std::string> cells;
  if (texts) {
    cells.resize(odds.markets);
  } else {
    figures.emplace(static_cast<py::ssize_t>(odds.markets));
  }
  lib::Problems problems;
  {
    py::gil_scoped_release release;
    // The unused output is passed as null, and errors always stop the conversion, since this path
    // has no `nan` option.
    lib::ConvertOddsValues(odds, to, decimals, figures ? figures->mutable_data() : nullptr,
                           texts ? cells.data() : nullptr, lib::OnError::kStop, problems);
  }
  return py::make_tuple(FiguresOrTexts(figures, cells, texts), ProblemsOf(problems));
}

// Builds a tuple of strs, one for each name in the fixed-size array.
template <std::size_t N>
py::tuple Names(const std::array<std::string_view, N>& names) {
  py::list list;
  for (const std::string_view name : names) list.append(Text(name));
  return py::tuple(list);
}

}  // namespace

// Registers the commands and the constant tuples, which are computed once when the module is
// imported.
PYBIND11_MODULE(_core, module) {
  module.doc() = "The calculator's commands and the market library (see payoutcalc).";
  module.def("rate", &Rate);
  module.def("convert", &Convert);
  module.def("quote", &Quote);
  module.def("batch", &Batch);
  module.def("measures", &Measures);
  module.def("devig", &Devig);
  module.def("reprice", &Reprice);
  module.def("convert_odds", &ConvertOdds);
  // The separator is validated the same way as for the commands before the initial target is made.
  module.def("initial_target", [](const py::str& separator) {
    return Text(lib::InitialTarget(Separator(separator)));
  });
  // The locale separator is one byte, returned as a one-character str through the same decoding as
  // other texts.
  module.def("locale_separator", [] { return Text(std::string(1, lib::LocaleSeparator())); });
  module.def("parameter_name", [](const std::string& method) {
    return Text(payout::market::MethodRowOf(MethodOf(method)).parameter_name);
  });
  module.def("number_text", [](double value) { return Text(lib::NumberText(value)); });
  module.attr("METHODS") = Names(lib::MethodNames());
  module.attr("ODDS_FORMATS") = Names(lib::OddsFormatNames());
  py::list keywords;
  for (const std::string_view keyword : lib::OptionKeywords()) keywords.append(Text(keyword));
  module.attr("OPTION_KEYWORDS") = py::tuple(keywords);
  module.attr("STATUS_NAMES") = Names(payout::market::NamesOf(payout::market::kStatuses));
  py::list columns;
  for (const std::string_view name : lib::kBatchColumns) columns.append(Text(name));
  module.attr("BATCH_COLUMNS") = py::tuple(columns);
}

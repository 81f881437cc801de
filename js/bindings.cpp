// The npm package's calls into C++, as embind exports of the WebAssembly module. The package's
// JavaScript (api.js) checks the arguments' types and shapes and puts arrays of markets into
// the module's memory; these calls do all the reading, computing and writing of texts, with the
// same functions as payoutcalc, and give each failure back as {kind, message} for the package
// to throw.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/errors.h"
#include "calc/number_format.h"
#include "market/margin.h"
#include "market/market.h"
#include "market/market_text.h"
#include "market/odds_format.h"
#include "market/reprice.h"
#include "market/rounding.h"
#include "rules/box_set.h"
#include "rules/commands.h"
#include "rules/error_text.h"

namespace payout::npm {
namespace {

using emscripten::val;
using market::InputError;
using market::Real;

val Failure(std::string_view kind, std::string_view message) {
  val out = val::object();
  out.set("kind", std::string(kind));
  out.set("message", std::string(message));
  return out;
}

val Texts(std::initializer_list<std::string_view> texts) {
  val array = val::array();
  for (const std::string_view text : texts) array.call<void>("push", std::string(text));
  val out = val::object();
  out.set("texts", array);
  return out;
}

// The error kinds of the window's commands, by the names the package gives them.
std::string_view KindOf(const Exception& error) {
  if (dynamic_cast<const EConvertError*>(&error)) return "convert";
  if (dynamic_cast<const EZeroDivide*>(&error)) return "zero-divide";
  if (dynamic_cast<const EOverflow*>(&error)) return "overflow";
  return "invalid-op";
}

// Runs the window's commands over a fresh box set with `separator` as the decimal separator;
// `call` answers from the boxes it leaves.
template <class Call>
val OnBoxes(const std::string& separator, Call call) {
  if (separator.size() != 1) return Failure("usage", "the separator must be one byte");
  SetNumberFormat(NumberFormat{separator[0]});
  TextBoxSet boxes;
  try {
    return call(boxes);
  } catch (const Exception& error) {
    return Failure(KindOf(error), ErrorBoxText(error.Message()));
  }
}

val Refused(Box box) {
  return Failure("refused", "refused: " + std::string(BoxName(box)) + " does not sort after \"0\"");
}

void Fill(TextBoxSet& boxes, std::initializer_list<std::pair<Box, const std::string*>> texts) {
  for (const auto& [box, text] : texts) boxes.Write(box, *text);
}

val Rate(std::string win, std::string draw, std::string loss, std::string separator) {
  return OnBoxes(separator, [&](TextBoxSet& boxes) {
    Fill(boxes, {{Box::kEdit1, &win}, {Box::kEdit2, &draw}, {Box::kEdit3, &loss}});
    if (const ComputeOutcome refused = RunCompute(boxes)) return Refused(*refused);
    return Texts({boxes.Text(Box::kEdit4)});
  });
}

val Convert(std::string rate, std::string target, std::string win, std::string draw,
            std::string loss, std::string separator) {
  return OnBoxes(separator, [&](TextBoxSet& boxes) {
    Fill(boxes, {{Box::kEdit4, &rate},
                 {Box::kEdit5, &target},
                 {Box::kEdit1, &win},
                 {Box::kEdit2, &draw},
                 {Box::kEdit3, &loss}});
    RunConvert(boxes);
    return Texts({boxes.Text(Box::kEdit6), boxes.Text(Box::kEdit7), boxes.Text(Box::kEdit8)});
  });
}

val Quote(std::string win, std::string draw, std::string loss, std::string target,
          std::string separator) {
  return OnBoxes(separator, [&](TextBoxSet& boxes) {
    Fill(boxes,
         {{Box::kEdit1, &win}, {Box::kEdit2, &draw}, {Box::kEdit3, &loss}, {Box::kEdit5, &target}});
    if (const ComputeOutcome refused = RunCompute(boxes)) return Refused(*refused);
    RunConvert(boxes);
    return Texts({boxes.Text(Box::kEdit4), boxes.Text(Box::kEdit6), boxes.Text(Box::kEdit7),
                  boxes.Text(Box::kEdit8)});
  });
}

}  // namespace
}  // namespace payout::npm

EMSCRIPTEN_BINDINGS(payoutcalc) {
  emscripten::function("rate", &payout::npm::Rate);
  emscripten::function("convert", &payout::npm::Convert);
  emscripten::function("quote", &payout::npm::Quote);
}

// The terminal command's text tables and its small JSON writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "market/real.h"

namespace payout::cli {

// The width of a UTF-8 text in characters (each continuation byte adds none).
std::size_t Width(std::string_view text);

// An aligned table: the first column left, the others right; a row with one cell is a title.
class Table {
 public:
  explicit Table(std::size_t left_columns = 1) : left_columns_(left_columns) {}
  void Row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  std::string Text() const;

 private:
  std::size_t left_columns_;
  std::vector<std::vector<std::string>> rows_;
};

// JSON: numbers with every digit of the working precision ("null" for what is not finite).
std::string JsonNumber(market::Real value);
// A JSON string: control bytes escaped; a byte that is not part of well-formed UTF-8 becomes
// \ufffd, so the output is always valid JSON.
std::string JsonString(std::string_view text);

template <class Range, class Fn>
std::string JsonArray(const Range& range, Fn fn) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : range) {
    if (!first) out += ", ";
    first = false;
    out += fn(item);
  }
  return out + "]";
}

}  // namespace payout::cli

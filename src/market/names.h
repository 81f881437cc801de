// Names of the market's choices (methods, grids, rounding modes, odds formats) as the terminal
// spells them, both ways, over one table of rows per choice. A row is anything with a `value`
// and a `name`; the rows of a table stand in the order of their values from 0, which
// InValueOrder checks where the table is written.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace payout::market {

template <class Value>
struct Named {
  Value value;
  std::string_view name;
};

// True when row i holds the value i, so that a value finds its row without a search.
template <class Row, std::size_t N>
constexpr bool InValueOrder(const std::array<Row, N>& rows) noexcept {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].value) != i) return false;
  }
  return true;
}

// The value's name; empty for a value outside the table.
template <class Row, std::size_t N>
constexpr std::string_view NameOf(const std::array<Row, N>& rows,
                                  decltype(Row::value) value) noexcept {
  const auto i = static_cast<std::size_t>(value);
  return i < N ? rows[i].name : std::string_view();
}

// The value named exactly `name` (case and all), if any.
template <class Row, std::size_t N>
constexpr std::optional<decltype(Row::value)> ValueOf(const std::array<Row, N>& rows,
                                                      std::string_view name) noexcept {
  for (const Row& row : rows) {
    if (row.name == name) return row.value;
  }
  return std::nullopt;
}

// Every name, in the table's order.
template <class Row, std::size_t N>
constexpr std::array<std::string_view, N> NamesOf(const std::array<Row, N>& rows) noexcept {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = rows[i].name;
  return names;
}

}  // namespace payout::market

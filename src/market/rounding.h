// Rounding odds to the prices a bookmaker can post, and the payout rate that remains.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "market/names.h"
#include "market/real.h"

namespace payout::market {

// The posting grid: every multiple of 0.01 or 0.001 above 1, or the exchange ladder
//   1.01-2 by 0.01, 2-3 by 0.02, 3-4 by 0.05, 4-6 by 0.1, 6-10 by 0.2, 10-20 by 0.5,
//   20-30 by 1, 30-50 by 2, 50-100 by 5, 100-1000 by 10.
enum class Grid { kTwoDecimals, kThreeDecimals, kLadder };
inline constexpr std::array<Named<Grid>, 3> kGrids = {
    {{Grid::kTwoDecimals, "2"}, {Grid::kThreeDecimals, "3"}, {Grid::kLadder, "ladder"}}};
static_assert(InValueOrder(kGrids));
inline std::optional<Grid> ParseGrid(std::string_view name) noexcept {
  return ValueOf(kGrids, name);
}
inline std::string_view GridName(Grid grid) noexcept { return NameOf(kGrids, grid); }

enum class RoundingMode {
  kNearest,          // the nearest price; a value halfway between two goes up
  kDown,             // the price at or below: never better for the bettor
  kClosestToTarget,  // of all up/down choices, the one whose payout is nearest the target
};
inline constexpr std::array<Named<RoundingMode>, 3> kRoundingModes = {
    {{RoundingMode::kNearest, "nearest"},
     {RoundingMode::kDown, "down"},
     {RoundingMode::kClosestToTarget, "target"}}};
static_assert(InValueOrder(kRoundingModes));
inline std::optional<RoundingMode> ParseRoundingMode(std::string_view name) noexcept {
  return ValueOf(kRoundingModes, name);
}
inline std::string_view RoundingModeName(RoundingMode mode) noexcept {
  return NameOf(kRoundingModes, mode);
}

// A price on a grid, held exactly: units of 10^-decimals.
struct Price {
  std::int64_t units;
  int decimals;

  Real Value() const noexcept;
  // "2.04", with `separator` between the whole part and the decimals.
  std::string Text(char separator = '.') const;
  friend bool operator==(const Price&, const Price&) = default;
};

// The grid's prices next to `odds`: the highest at or below it and the lowest at or above it
// (the same price when odds is on the grid). A value within 1e-15 relative of a price or of the
// midpoint between two counts as on it, so that a decimal such as 2.035, which no binary number
// holds exactly, rounds as written. Either side is missing beyond the ends of the grid.
struct Neighbours {
  std::optional<Price> down;
  std::optional<Price> up;
  bool halfway;  // odds lies on the midpoint of down and up
};
// Throws InputError for odds that are not above 1 or too large for the grid (above 1e12).
Neighbours FindNeighbours(Real odds, Grid grid);

struct RoundedMarket {
  std::vector<Price> prices;
  Real payout;  // winners / sum of 1/price: the payout the posted prices give
};

// Rounds every odds to the grid. Closest-to-target compares the payouts of all 2^m choices of
// the m odds that lie between two prices (at most 40 of them) and keeps the nearest to `target`,
// the lower payout on a tie. Throws InputError naming the outcome for odds with no price in the
// mode's direction (down from below 1.01, or anything not above 1).
//   2.035 3.101 3.295, two decimals, nearest -> 2.04 3.10 3.30, payout 0.89469...
RoundedMarket RoundToGrid(std::span<const Real> odds, int winners, Real target, Grid grid,
                          RoundingMode mode);

// The room RoundToGrid works in. A caller that rounds market after market keeps one and hands
// it to the overload below, which then allocates nothing once the markets stop growing.
struct RoundingWorkspace {
  std::vector<Neighbours> neighbours;
  std::vector<std::size_t> free;
  std::vector<Real> extra;
  std::vector<std::pair<Real, std::uint64_t>> sums;
};
// RoundToGrid into `rounded`, whose prices' room is reused; the same prices and payout, bit for
// bit. On an InputError `rounded` holds nothing of use.
void RoundToGrid(std::span<const Real> odds, int winners, Real target, Grid grid, RoundingMode mode,
                 RoundingWorkspace& workspace, RoundedMarket& rounded);

// The payout rate of posted prices: winners / sum of 1/price.
Real PayoutOf(std::span<const Price> prices, int winners) noexcept;

}  // namespace payout::market

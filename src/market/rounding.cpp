/*
 * Rounds decimal odds to prices that can be posted and finds the payout those prices give. Price
 * holds a price as an exact integer count of 10^-decimals. FindNeighbours gives one odds its lower
 * and upper grid price. RoundToGrid chooses between them for each outcome by mode; for
 * closest-to-target, ClosestToTarget makes a joint choice over every outcome lying between two
 * prices by a meet-in-the-middle search. RoundingWorkspace keeps the vectors between calls, and
 * the value overload makes a fresh one.
 */
#include "market/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "market/market.h"

namespace payout::market {

namespace {

// Anything closer than this (relative) to a price or a midpoint counts as on it.
constexpr Real kSnap = 1e-15L;
// Above this the grid has no price; at three decimals odds * 1000 stays at most 1e15, well within
// int64.
constexpr Real kLargestOdds = 1e12L;
// At 40, each half holds 20 outcomes, so each side of the search has at most 2^20 subset sums.
constexpr int kMaxFreeOutcomes = 40;

// Each band covers [start, end) in hundredths, and start is a multiple of step.
struct LadderBand {
  std::int64_t start, end, step;  // hundredths
};
constexpr LadderBand kLadder[] = {
    {100, 200, 1},      {200, 300, 2},         {300, 400, 5},     {400, 600, 10},
    {600, 1000, 20},    {1000, 2000, 50},      {2000, 3000, 100}, {3000, 5000, 200},
    {5000, 10000, 500}, {10000, 100000, 1000},
};
// In hundredths: 1.01 is the lowest ladder price and 1000.00 the highest.
constexpr std::int64_t kLadderFirst = 101;
constexpr std::int64_t kLadderLast = 100000;

int Decimals(Grid grid) noexcept { return grid == Grid::kThreeDecimals ? 3 : 2; }

std::int64_t Scale(int decimals) noexcept { return decimals == 3 ? 1000 : 100; }

// The highest ladder price at or below u, and the lowest at or above u (hundredths).
std::optional<std::int64_t> LadderDown(std::int64_t u) noexcept {
  if (u < kLadderFirst) return std::nullopt;
  if (u >= kLadderLast) return kLadderLast;
  for (const LadderBand& band : kLadder) {
    // This floors to the band's step: 357 lies in 300–400 by 5, and 300 + 57/5*5 = 355.
    if (u < band.end) return band.start + (u - band.start) / band.step * band.step;
  }
  return kLadderLast;
}

std::optional<std::int64_t> LadderUp(std::int64_t u) noexcept {
  if (u > kLadderLast) return std::nullopt;
  if (u <= kLadderFirst) return kLadderFirst;
  for (const LadderBand& band : kLadder) {
    if (u <= band.end) {
      // This ceils to the band's step: 357 gives 300 + (57+4)/5*5 = 360. With <= end, 200 stays in
      // the first band as 200.
      return band.start + (u - band.start + band.step - 1) / band.step * band.step;
    }
  }
  return std::nullopt;
}

std::string OutcomeText(Real odds, std::size_t index) {
  char text[96];
  // Outcomes are numbered from 1 in messages.
  std::snprintf(text, sizeof text, "odds %.10Lg of outcome %zu", odds, index + 1);
  return text;
}

}  // namespace

Real Price::Value() const noexcept {
  // For example, 204 units at 2 decimals gives 2.04.
  return static_cast<Real>(units) / static_cast<Real>(Scale(decimals));
}

std::string Price::Text(char separator) const {
  const std::int64_t scale = Scale(decimals);
  // printf's digits by integer steps for the prices a grid holds, which are never negative:
  // the whole units, the separator, the rest zero-padded to `decimals` digits.
  if (units >= 0 && decimals >= 0 && decimals <= 24 && separator != '\0') {
    char digits[64];
    char* const end = digits + sizeof digits;
    char* p = end;
    // Digits are built from the right. For 2040 units at 3 decimals, rest 40 gives "40", is padded
    // to "040", and then the separator and the whole part 2 give "2.040".
    auto rest = static_cast<std::uint64_t>(units % scale);
    int width = 0;
    do {
      *--p = static_cast<char>('0' + rest % 10);
      rest /= 10;
      ++width;
    } while (rest != 0);
    for (; width < decimals; ++width) *--p = '0';
    *--p = separator;
    auto whole = static_cast<std::uint64_t>(units / scale);
    do {
      *--p = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    return std::string(p, static_cast<std::size_t>(end - p));
  }
  char text[48];
  std::snprintf(text, sizeof text, "%lld%c%0*lld", static_cast<long long>(units / scale), separator,
                decimals, static_cast<long long>(units % scale));
  return text;
}

Neighbours FindNeighbours(Real odds, Grid grid) {
  // !(odds <= kLargestOdds) also rejects infinity and NaN. NaN is not above 1, so it gets the "not
  // above 1" message.
  if (!(odds > 1.0L) || !(odds <= kLargestOdds)) {
    char text[96];
    std::snprintf(text, sizeof text, "odds %.10Lg has no price on the grid", odds);
    throw InputError(std::string(text) + (odds > 1.0L ? ": too large" : ": not above 1"));
  }
  const int decimals = Decimals(grid);
  // h is the odds in grid units, such as 2.04 at two decimals giving 204.
  const Real h = odds * static_cast<Real>(Scale(decimals));
  Real below = std::floor(h);
  Real above = std::ceil(h);
  const Real nearest = std::round(h);
  // Snapping lets 2.04, stored as 2.0399999…, become both down and up 204 and so count as on the
  // grid, instead of sitting between 203 and 204.
  if (std::fabs(h - nearest) <= kSnap * h) below = above = nearest;
  const auto lo = static_cast<std::int64_t>(below);
  const auto hi = static_cast<std::int64_t>(above);

  std::optional<std::int64_t> down, up;
  if (grid == Grid::kLadder) {
    down = LadderDown(lo);
    up = LadderUp(hi);
  } else {
    // The lowest price is one unit above 1 (101 or 1001). Below it there is no down; up is clamped
    // to it.
    const std::int64_t first = Scale(decimals) + 1;
    if (lo >= first) down = lo;
    up = std::max(hi, first);
  }
  Neighbours result{};
  if (down) result.down = Price{*down, decimals};
  if (up) result.up = Price{*up, decimals};
  if (down && up && *down != *up) {
    const Real gap_down = h - static_cast<Real>(*down);
    const Real gap_up = static_cast<Real>(*up) - h;
    // For 2.035 at two decimals, h ≈ 203.5, the gaps to 203 and 204 are equal within the snap, and
    // nearest then goes up to 2.04.
    result.halfway = std::fabs(gap_down - gap_up) <= kSnap * h;
  }
  return result;
}

Real PayoutOf(std::span<const Price> prices, int winners) noexcept {
  Real booksum = 0.0L;
  for (const Price& price : prices) booksum += 1.0L / price.Value();
  return static_cast<Real>(winners) / booksum;
}

namespace {

// Which of the free outcomes go down, as a mask (bit j for the j-th of them), so that the
// payout k / (base + the extra booksum of those that go down) is nearest `target`, the lower
// payout on a tie. The payout falls as the booksum grows, so the best choice has the booksum
// just above or just below k / target: meet in the middle, every sum of the second half
// sorted, each sum of the first half looking up its two neighbours there.
std::uint64_t ClosestToTarget(std::span<const Real> extra, Real base, Real k, Real target,
                              std::vector<std::pair<Real, std::uint64_t>>& sums) {
  // The first `half` of extra form the first half and the rest form the second; each mask's bit j
  // refers to extra[from + j].
  const std::size_t half = extra.size() / 2;
  const std::size_t rest = extra.size() - half;
  auto subset_sum = [&](std::uint64_t mask, std::size_t from) {
    Real sum = 0.0L;
    for (std::size_t j = 0; mask != 0; ++j, mask >>= 1) {
      if (mask & 1U) sum += extra[from + j];
    }
    return sum;
  };
  std::vector<std::pair<Real, std::uint64_t>>& second = sums;
  second.clear();
  second.reserve(std::size_t{1} << rest);
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << rest); ++mask) {
    second.emplace_back(subset_sum(mask, half), mask);
  }
  // Pairs sort by sum and then by mask, which lower_bound below relies on.
  std::sort(second.begin(), second.end());
  // This is the booksum that would give exactly the target payout.
  const Real wanted = k / target;
  Real best_distance = std::numeric_limits<Real>::infinity();
  Real best_payout = 0.0L;
  std::uint64_t best_first = 0, best_second = 0;
  auto consider = [&](std::uint64_t first_mask, Real sum,
                      const std::pair<Real, std::uint64_t>& entry) {
    const Real payout = k / (base + sum + entry.first);
    const Real distance = std::fabs(payout - target);
    // On equal distance the lower payout wins, as the header's rule says.
    if (distance < best_distance || (distance == best_distance && payout < best_payout)) {
      best_distance = distance;
      best_payout = payout;
      best_first = first_mask;
      best_second = entry.second;
    }
  };
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << half); ++mask) {
    const Real sum = subset_sum(mask, 0);
    const Real need = wanted - base - sum;
    // Mask 0 is the smallest second member, so this finds the first sum at or above need. That
    // entry and the one before it are the only candidates for this first-half mask.
    auto it =
        std::lower_bound(second.begin(), second.end(), std::pair<Real, std::uint64_t>{need, 0});
    if (it != second.end()) consider(mask, sum, *it);
    if (it != second.begin()) consider(mask, sum, *(it - 1));
  }
  // Second-half bits are shifted past the first half, so bit j of the result refers to free[j].
  return best_first | (best_second << half);
}

}  // namespace

void RoundToGrid(std::span<const Real> odds, int winners, Real target, Grid grid, RoundingMode mode,
                 RoundingWorkspace& workspace, RoundedMarket& rounded) {
  const std::size_t n = odds.size();
  std::vector<Neighbours>& neighbours = workspace.neighbours;
  neighbours.clear();
  for (std::size_t i = 0; i < n; ++i) {
    try {
      // This rethrows with the outcome's position so the caller can tell which odds failed.
      neighbours.push_back(FindNeighbours(odds[i], grid));
    } catch (const InputError&) {
      throw InputError(OutcomeText(odds[i], i) + (odds[i] > 1.0L
                                                      ? " is too large for a price"
                                                      : " is not above 1: no price to post"));
    }
  }

  rounded.prices.clear();
  std::vector<std::size_t>& free = workspace.free;  // outcomes between two prices
  free.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const Neighbours& nb = neighbours[i];
    // In down mode an odds below the lowest price fails, such as 1.005 at two decimals.
    if (mode == RoundingMode::kDown && !nb.down) {
      throw InputError(OutcomeText(odds[i], i) + " has no price at or below it");
    }
    // Odds on the grid, or with only one neighbour, take the neighbour that exists.
    if (!nb.down || !nb.up || *nb.down == *nb.up) {
      rounded.prices.push_back(nb.down ? *nb.down : *nb.up);
      continue;
    }
    switch (mode) {
      case RoundingMode::kDown:
        rounded.prices.push_back(*nb.down);
        break;
      case RoundingMode::kNearest: {
        const Real h = odds[i] * static_cast<Real>(Scale(nb.up->decimals));
        // Halfway goes up; otherwise it goes up only when strictly closer.
        const bool go_up = nb.halfway || static_cast<Real>(nb.up->units) - h <
                                             h - static_cast<Real>(nb.down->units);
        rounded.prices.push_back(go_up ? *nb.up : *nb.down);
        break;
      }
      case RoundingMode::kClosestToTarget:
        // This starts from up, and closest-to-target may later switch the outcome down.
        rounded.prices.push_back(*nb.up);
        free.push_back(i);
        break;
    }
  }

  if (!free.empty()) {
    if (free.size() > static_cast<std::size_t>(kMaxFreeOutcomes)) {
      throw InputError("closest-to-target rounding takes at most 40 odds off the grid, got " +
                       std::to_string(free.size()));
    }
    // Everything up, then choosing "down" for outcome j adds extra[j] to the booksum.
    Real base = 0.0L;
    for (const Price& price : rounded.prices) base += 1.0L / price.Value();
    std::vector<Real>& extra = workspace.extra;
    extra.clear();
    for (const std::size_t i : free) {
      // Each extra value is positive, since down < up makes 1/down > 1/up.
      extra.push_back(1.0L / neighbours[i].down->Value() - 1.0L / neighbours[i].up->Value());
    }
    const std::uint64_t down =
        ClosestToTarget(extra, base, static_cast<Real>(winners), target, workspace.sums);
    for (std::size_t j = 0; j < free.size(); ++j) {
      // Bit j of the mask moves outcome free[j] to its lower price.
      if ((down >> j) & 1U) rounded.prices[free[j]] = *neighbours[free[j]].down;
    }
  }
  // The payout is computed from the chosen prices in every mode.
  rounded.payout = PayoutOf(rounded.prices, winners);
}

RoundedMarket RoundToGrid(std::span<const Real> odds, int winners, Real target, Grid grid,
                          RoundingMode mode) {
  RoundingWorkspace workspace;
  RoundedMarket rounded;
  // Reserving here spares the vector's growth inside the worker overload.
  rounded.prices.reserve(odds.size());
  RoundToGrid(odds, winners, target, grid, mode, workspace, rounded);
  return rounded;
}

}  // namespace payout::market

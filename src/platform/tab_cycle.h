// The window's focus cycle: its controls in tab order, as both Tab and the arrow keys walk it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/focus_cycle.h"

namespace payout::platform {

// The controls of one window that have a tab stop, lowest tab order first; `ControlT` is the
// backend's own control type, held but not owned.
template <class ControlT>
class TabCycle {
 public:
  // Puts `control` in at `tab_order`: after every control of a lower or equal order, so that
  // controls of equal order keep the order in which they were added.
  //   add A at 2, B at 0, C at 2 -> B, A, C.
  void Add(ControlT* control, int tab_order) {
    auto at = entries_.begin();
    while (at != entries_.end() && at->order <= tab_order) ++at;
    entries_.insert(at, Entry{control, tab_order});
  }

  // The cycle's controls in tab order.
  std::vector<ControlT*> Controls() const {
    std::vector<ControlT*> list;
    list.reserve(entries_.size());
    for (const Entry& entry : entries_) list.push_back(entry.control);
    return list;
  }

  // The control after `current` in `direction` for which `can_take` holds, by FindNextInCycle;
  // from outside the cycle when `current` is not in it (nullptr, say). nullptr when none can.
  template <class CanTake>
  ControlT* Next(const ControlT* current, Direction direction, CanTake&& can_take) const {
    std::optional<int> start;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].control == current) start = static_cast<int>(i);
    const auto next = FindNextInCycle(static_cast<int>(entries_.size()), start, direction,
                                      [&](int i) { return can_take(*At(i)); });
    return next ? At(*next) : nullptr;
  }

 private:
  struct Entry {
    ControlT* control;
    int order;
  };

  ControlT* At(int i) const { return entries_[static_cast<std::size_t>(i)].control; }

  std::vector<Entry> entries_;
};

}  // namespace payout::platform

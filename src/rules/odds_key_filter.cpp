#include "rules/odds_key_filter.h"

namespace payout {
namespace {

bool IsAllowed(std::uint8_t key) noexcept {
  return key == kKeyBackspace || key == kKeyEnter || key == '.' || (key >= '0' && key <= '9');
}

}  // namespace

void FilterOddsKey(std::uint8_t& key, std::string_view box_text, FocusTarget& enter_target) {
  if (!IsAllowed(key)) key = kKeyNone;
  if (key == '.' && box_text.find('.') != std::string_view::npos) key = kKeyNone;
  if (key == '.' && box_text.empty()) key = kKeyNone;
  if (key == kKeyEnter) enter_target.TakeFocus();
}

}  // namespace payout

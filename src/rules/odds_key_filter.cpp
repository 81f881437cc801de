#include "rules/odds_key_filter.h"

namespace payout {
namespace {

bool IsAllowed(std::uint8_t key, std::uint8_t separator) noexcept {
  return key == kKeyBackspace || key == kKeyEnter || key == separator || (key >= '0' && key <= '9');
}

}  // namespace

void FilterOddsKey(std::uint8_t& key, std::string_view box_text, FocusTarget& enter_target,
                   NumberFormat format) {
  const auto separator = static_cast<std::uint8_t>(format.decimal_separator);
  // Decimal odds are written with a point almost everywhere, and a comma keyboard's keypad types
  // one: dropping it would turn 2.1 into 21 without a word.
  if (key == '.') key = separator;
  if (!IsAllowed(key, separator)) key = kKeyNone;
  if (key == separator && box_text.find(format.decimal_separator) != std::string_view::npos)
    key = kKeyNone;
  if (key == separator && box_text.empty()) key = kKeyNone;
  if (key == kKeyEnter) enter_target.TakeFocus();
}

}  // namespace payout

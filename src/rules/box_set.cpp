/*
 * Keeps the eight texts in an array indexed by the Box enumerator's value, so the enum order must
 * match both kBoxNames and texts_.
 */
#include "rules/box_set.h"

namespace payout {
namespace {

constexpr std::array<std::string_view, kBoxCount> kBoxNames = {"Edit1", "Edit2", "Edit3", "Edit4",
                                                               "Edit5", "Edit6", "Edit7", "Edit8"};

std::size_t Index(Box box) noexcept { return static_cast<std::size_t>(box); }

}  // namespace

std::string_view BoxName(Box box) noexcept { return kBoxNames[Index(box)]; }

TextBoxSet::TextBoxSet() { Reset(); }

// A copy, unlike Text.
std::string TextBoxSet::Read(Box box) const { return texts_[Index(box)]; }

void TextBoxSet::Write(Box box, std::string_view text) { texts_[Index(box)].assign(text); }

const std::string& TextBoxSet::Text(Box box) const noexcept { return texts_[Index(box)]; }

// Clearing keeps each string's capacity; Edit5 then gets its initial target text back.
void TextBoxSet::Reset() {
  for (std::string& text : texts_) text.clear();
  texts_[Index(Box::kEdit5)].assign(kInitialTargetText);
}

}  // namespace payout

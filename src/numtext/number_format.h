// The decimal separator: the one byte between the integer part and the decimals, for reading
// and for writing number texts.
#pragma once

namespace payout {

struct NumberFormat {
  char decimal_separator = '.';
};

// The format the operations use when none is passed; each operation reads it when it starts.
NumberFormat CurrentNumberFormat() noexcept;
void SetNumberFormat(NumberFormat format) noexcept;

}  // namespace payout

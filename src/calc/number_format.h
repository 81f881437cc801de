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

// The decimal symbol of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG; on Windows the
// user's default locale) when it is one byte long, else "."; "." too when the locale cannot be
// read. Leaves the process's global C locale alone.
NumberFormat ReadLocaleNumberFormat() noexcept;

}  // namespace payout

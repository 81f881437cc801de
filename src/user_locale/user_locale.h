// The user's number format as the operating system keeps it: what the programs that meet the
// system (the window's backends, the terminal, the packages) start from and follow.
#pragma once

#include "numtext/number_format.h"

namespace payout {

// The decimal symbol of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG; on Windows the
// user's default locale) when it is one byte long, else "."; "." too when the locale cannot be
// read. Leaves the process's global C locale alone.
NumberFormat ReadLocaleNumberFormat() noexcept;

}  // namespace payout

/*
 * Keeps one shared number format, default-constructed, which SetNumberFormat replaces and
 * CurrentNumberFormat copies out.
 */
#include "numtext/number_format.h"

namespace payout {
namespace {

NumberFormat g_format;

}  // namespace

NumberFormat CurrentNumberFormat() noexcept { return g_format; }

void SetNumberFormat(NumberFormat format) noexcept { g_format = format; }

}  // namespace payout

#include "calc/number_format.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace payout {
namespace {

NumberFormat g_format;

}  // namespace

NumberFormat CurrentNumberFormat() noexcept { return g_format; }

void SetNumberFormat(NumberFormat format) noexcept { g_format = format; }

NumberFormat ReadLocaleNumberFormat() noexcept {
  NumberFormat format;
  // A locale object of our own: setlocale() would change what Qt and the C library see.
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return format;
  const char* symbol = nl_langinfo_l(RADIXCHAR, numeric);
  if (symbol != nullptr && std::strlen(symbol) == 1) format.decimal_separator = symbol[0];
  freelocale(numeric);
  return format;
}

}  // namespace payout

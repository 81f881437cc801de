#include "user_locale/user_locale.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

#include <cstring>

namespace payout {

#ifdef _WIN32
// The user's own setting, read afresh each time: it changes while the program runs.
NumberFormat ReadLocaleNumberFormat() noexcept {
  NumberFormat format;
  wchar_t symbol[8] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
  // One character, counted with its terminator; box texts are UTF-8, so one byte means ASCII.
  if (length == 2 && symbol[0] > 0 && symbol[0] < 0x80) {
    format.decimal_separator = static_cast<char>(symbol[0]);
  }
  return format;
}
#else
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
#endif

}  // namespace payout

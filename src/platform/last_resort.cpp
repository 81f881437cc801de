#include "platform/last_resort.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace payout::platform {

std::string LastResortText(std::string_view kind, std::string_view module, const void* address,
                           std::string_view message) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(address));
  std::string text = "Exception ";
  text.append(kind).append(" in module ").append(module).append(" at ").append(hex);
  text.append(".\r\n").append(message);
  if (!message.empty() && message.back() != '.') text += '.';
  text += "\r\n";
  return text;
}

void PrintLastResort(const std::string& text) {
  std::fprintf(stderr, "%.*s\n%s", static_cast<int>(kLastResortCaption.size()),
               kLastResortCaption.data(), text.c_str());
  std::fflush(stderr);
}

}  // namespace payout::platform

/*
 * Formats the last-resort report, names the exception in flight by rethrowing it into typed catch
 * clauses, and writes the caption and text to stderr.
 */
#include "platform/last_resort.h"

#include <cxxabi.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "errors/errors.h"

namespace payout::platform {

std::string LastResortText(std::string_view kind, std::string_view module, const void* address,
                           std::string_view message) {
  char hex[17];
  // Sixteen zero-padded hex digits plus the terminator fill the buffer exactly, e.g. 0x4012ab
  // gives 00000000004012AB.
  std::snprintf(hex, sizeof hex, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(address));
  std::string text = "Exception ";
  text.append(kind).append(" in module ").append(module).append(" at ").append(hex);
  text.append(".\r\n").append(message);
  if (!message.empty() && message.back() != '.') text += '.';
  text += "\r\n";
  return text;
}

namespace {

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, hence free; a nonzero status keeps the mangled
  // name.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : type.name();
  std::free(name);
  return result;
}

}  // namespace

ErrorInFlight CurrentErrorForReport() {
  try {
    throw;
  } catch (const Exception& error) {
    return {std::string(error.ClassName()), std::string(error.Message())};
  } catch (const std::exception& error) {
    return {DemangledName(typeid(error)), error.what()};
  } catch (...) {
    return {"Exception", ""};
  }
}

void PrintLastResort(const std::string& text) {
  // The caption is printed by its length because a string_view need not end in NUL.
  std::fprintf(stderr, "%.*s\n%s", static_cast<int>(kLastResortCaption.size()),
               kLastResortCaption.data(), text.c_str());
  std::fflush(stderr);
}

}  // namespace payout::platform

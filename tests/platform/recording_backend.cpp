/*
 * Backs ShowErrorBox and ShowLastResort with one function-local static Shown, appending each
 * message in call order instead of showing anything.
 */
#include "recording_backend.h"

#include <string_view>

#include "platform/application.h"
#include "platform/last_resort.h"

namespace payout {

test::Shown& test::Recorded() {
  static Shown shown;
  return shown;
}

void platform::ShowErrorBox(std::string_view message) {
  test::Recorded().error_boxes.emplace_back(message);
}

void platform::ShowLastResort(const std::string& text) {
  test::Recorded().last_resorts.push_back(text);
}

}  // namespace payout

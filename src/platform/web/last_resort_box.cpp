#include <emscripten.h>

#include "platform/last_resort.h"

namespace payout::platform {
namespace {

// In place of the page's content, since no window was made: the caption and the text, and the
// same on the console.
// clang-format off
EM_JS(void, payout_show_last_resort, (const char* caption, const char* text), {
  const report = document.createElement("pre");
  report.id = "LastResort";
  report.setAttribute("role", "alert");
  report.textContent = UTF8ToString(caption) + "\n\n" + UTF8ToString(text);
  const app = document.getElementById("app") || document.body;
  app.replaceChildren(report);
});
// clang-format on

}  // namespace

void ShowLastResort(const std::string& text) {
  PrintLastResort(text);
  const std::string caption(kLastResortCaption);
  payout_show_last_resort(caption.c_str(), text.c_str());
}

}  // namespace payout::platform

#include "platform/web/application.h"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "numtext/number_format.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/last_resort.h"
#include "platform/web/controls.h"

using emscripten::val;

namespace payout::platform {
namespace web {
namespace {

// The page has no message loop of ours: the form lives on after main() returns, and the
// browser calls its handlers for each event.
std::unique_ptr<MainForm> g_main_form;

// The decimal symbol of the browser's language when it is one ASCII character, else ".": the
// page's own reading (index.html reads it once while the module loads), else Intl's.
// clang-format off
EM_JS(int, payout_decimal_symbol, (int at_start), {
  let symbol = at_start ? window.payoutStartSymbol : undefined;
  if (symbol === undefined && window.payoutDecimalSymbol) symbol = window.payoutDecimalSymbol();
  if (symbol === undefined) {
    try {
      const part = new Intl.NumberFormat(navigator.language).formatToParts(1.5).find(
          (p) => p.type === "decimal");
      symbol = part ? part.value : ".";
    } catch (error) {
      symbol = ".";
    }
  }
  return symbol.length === 1 && symbol.charCodeAt(0) < 128 ? symbol.charCodeAt(0) : 46;
});
// clang-format on

// clang-format off
EM_JS(void, payout_listen_language, (), {
  window.addEventListener("languagechange", () => Module.languageChanged());
});
// clang-format on

NumberFormat BrowserNumberFormat(bool at_start) {
  return NumberFormat{static_cast<char>(payout_decimal_symbol(at_start))};
}

// The user changed the browser's language: later commands use its separator.
void LanguageChanged() { SetNumberFormat(BrowserNumberFormat(false)); }

// Tests and scripts wait for this before they type; the benchmark reads the mark's time.
void MarkReady() {
  val::global("document")["documentElement"].call<void>("setAttribute", val("data-state"),
                                                        val("ready"));
  val::global("performance").call<void>("mark", val("payout-ready"));
}

EMSCRIPTEN_BINDINGS(payout_application) {
  emscripten::function("languageChanged", &LanguageChanged);
}

}  // namespace

std::string ApplicationTitle() { return val::global("document")["title"].as<std::string>(); }

}  // namespace web

int RunApplication(const char* /*program_path*/, const std::string& title,
                   const std::function<std::unique_ptr<MainForm>()>& create_main_form) {
  using namespace web;
  return RunOrReport("payout-rate.wasm", reinterpret_cast<const void*>(&RunApplication), [&] {
    val::global("document").set("title", Utf8(title));
    SetNumberFormat(BrowserNumberFormat(true));
    payout_listen_language();
    g_main_form = create_main_form();
    dynamic_cast<web::Form&>(g_main_form->Window()).Show();
    MarkReady();
    return 0;
  });
}

}  // namespace payout::platform

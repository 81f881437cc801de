#include "platform/web/error_box.h"

#include <emscripten.h>
#include <emscripten/val.h>

#include <string>

#include "platform/application.h"
#include "platform/error_caption.h"
#include "platform/web/application.h"
#include "rules/error_text.h"

using emscripten::val;

namespace payout::platform {
namespace web {
namespace {

// The box is made once: caption, the error icon, the text and one OK button. Closing it (OK,
// Escape) gives the focus back to the element that had it, with its text and selection as they
// were: no AutoSelect, since the same control takes the focus again.
// clang-format off
EM_JS(void, payout_show_error_box, (const char* caption, const char* text), {
  let box = document.getElementById("ErrorBox");
  if (!box) {
    box = document.createElement("dialog");
    box.id = "ErrorBox";
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-labelledby", "ErrorBoxCaption");
    box.setAttribute("aria-describedby", "ErrorBoxText");
    box.innerHTML = '<div class="caption" id="ErrorBoxCaption"></div>' +
                    '<div class="message"><span class="icon" aria-hidden="true">\u2716</span>' +
                    '<p id="ErrorBoxText"></p></div>' +
                    '<form method="dialog"><button id="ErrorBoxOK" value="ok">OK</button></form>';
    // A click on the backdrop or the box's text would put the focus on the dialog itself,
    // where Enter no longer closes it: the focus stays on OK.
    box.addEventListener("mousedown", (event) => {
      if (event.target.id !== "ErrorBoxOK") event.preventDefault();
    });
    box.addEventListener("close", () => {
      const back = box.returnFocus;
      box.returnFocus = null;
      if (back && back.isConnected && !back.disabled) back.focus({preventScroll: true});
    });
    document.body.appendChild(box);
  }
  box.querySelector("#ErrorBoxCaption").textContent = UTF8ToString(caption);
  box.querySelector("#ErrorBoxText").textContent = UTF8ToString(text);
  if (!box.open) {
    const active = document.activeElement;
    box.returnFocus = active && active !== document.body ? active : null;
    box.showModal();
  }
  box.querySelector("#ErrorBoxOK").focus();
});
// clang-format on

// clang-format off
EM_JS(int, payout_error_box_open, (), {
  const box = document.getElementById("ErrorBox");
  return box && box.open ? 1 : 0;
});
// clang-format on

}  // namespace

bool ErrorBoxIsOpen() { return payout_error_box_open() != 0; }

}  // namespace web

// The page's dialogs do not block: the handler that raised the error has ended when the box
// shows, and the box's close event does what the end of a modal loop does elsewhere.
void ShowErrorBox(std::string_view message) {
  const std::string caption = ErrorBoxCaption(web::ApplicationTitle());
  const std::string text = ErrorBoxText(message);
  web::payout_show_error_box(caption.c_str(), text.c_str());
}

}  // namespace payout::platform

// Start-up, the message loop and the default error display, as every backend provides them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/form.h"

namespace payout::platform {

// The application object, the title, the main form from `create_main_form` and the message
// loop; returns 0 when the main window is closed. An error before the loop runs goes to the
// last-resort report and gives 1.
int RunApplication(const char* program_path, const std::string& title,
                   const std::function<std::unique_ptr<MainForm>()>& create_main_form);

// Cancels any mouse capture, shows ErrorBoxText(message) captioned with the application title,
// modal over the program's windows, then gives the focus back to the control that had it.
// `message` is a box text.
void ShowErrorBox(std::string_view message);

}  // namespace payout::platform

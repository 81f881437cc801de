// The application's default error display: a modal box with the error's message.
#pragma once

#include <QString>
#include <string_view>

namespace payout::platform {

// Shows one error box and returns when the user has closed it. Tests put a recorder in place
// of the real box.
class ErrorDisplay {
 public:
  virtual ~ErrorDisplay() = default;
  virtual void Show(const QString& caption, const QString& text) = 0;
};

// The display ShowErrorBox uses; nullptr puts the real message box back. Not owned.
void SetErrorDisplay(ErrorDisplay* display) noexcept;

// Cancels any mouse capture, shows ErrorBoxText(message) captioned with the application title,
// modal over the program's windows, then gives the focus back to the control that had it.
// `message` is a box text (UTF-8).
void ShowErrorBox(std::string_view message);

// The caption of an error box: the title cut to at most 255 bytes, on a character boundary.
QString ErrorBoxCaption(const std::string& title);

}  // namespace payout::platform

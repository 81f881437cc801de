// The error display on Qt: a modal message box, or a recorder that tests put in its place.
#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>
#include <string>

#include "platform/application.h"

namespace payout::platform::qt {

// Shows one error box and returns when the user has closed it. Tests put a recorder in place
// of the real box.
class ErrorDisplay {
 public:
  virtual ~ErrorDisplay() = default;
  virtual void Show(const QString& caption, const QString& text) = 0;
};

// The display ShowErrorBox uses; nullptr puts the real message box back. Not owned.
void SetErrorDisplay(ErrorDisplay* display) noexcept;

// The box the real display shows: the error icon, one OK button, and `text` exactly as it is,
// never read as markup. A text too tall for the screen goes into a read-only scrolling area in
// place of the label, so that the box stays on the screen, OK in reach and the text whole.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& caption, const QString& text,
                                            QWidget* parent);

}  // namespace payout::platform::qt

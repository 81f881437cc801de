/*
 * Shows a last-resort error in a modal message box when a QApplication exists, and otherwise
 * prints it with PrintLastResort.
 */
#include <QApplication>
#include <QMessageBox>

#include "platform/last_resort.h"
#include "platform/qt/error_box.h"

namespace payout::platform {

void ShowLastResort(const std::string& text) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    qt::MakeMessageBox(QString::fromUtf8(kLastResortCaption.data(), kLastResortCaption.size()),
                       QString::fromStdString(text), nullptr)
        ->exec();
    return;
  }
  PrintLastResort(text);
}

}  // namespace payout::platform

#include <QApplication>
#include <QMessageBox>

#include "platform/last_resort.h"

namespace payout::platform {

void ShowLastResort(const std::string& text) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QMessageBox::critical(nullptr,
                          QString::fromUtf8(kLastResortCaption.data(), kLastResortCaption.size()),
                          QString::fromStdString(text));
    return;
  }
  PrintLastResort(text);
}

}  // namespace payout::platform

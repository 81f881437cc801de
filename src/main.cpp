// payout-rate: the window.
#include <QApplication>
#include <QIcon>
#include <memory>

#include "Unit1.h"
#include "calc/float_env.h"
#include "calc/number_format.h"
#include "platform/application.h"

namespace {

// Six images: 16, 32 and 48 pixels, each in 32-bit colour with transparency and in 256 colours.
QIcon ProgramIcon() {
  QIcon icon;
  for (const char* depth : {"", "-8bit"}) {
    for (int size : {16, 32, 48})
      icon.addFile(QStringLiteral(":/icons/payout-rate-%1%2.png").arg(size).arg(depth),
                   QSize(size, size));
  }
  return icon;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  // Before anything else: the arithmetic's floating-point environment and the separator.
  payout::InitFloatEnvironment();
  payout::SetNumberFormat(payout::ReadLocaleNumberFormat());
  return payout::platform::RunApplication(argv[0], payout::kApplicationTitle, [] {
    QApplication::setWindowIcon(ProgramIcon());
    // The name of the installed desktop entry, so that task bars match the window to its menu
    // entry and show the entry's icon for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.quorvel.PayoutRate"));
    return std::make_unique<payout::TForm1>();
  });
}

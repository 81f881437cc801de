// payout-rate: the window.
#include <memory>

#include "Unit1.h"
#include "calc/float_env.h"
#include "calc/number_format.h"
#include "platform/application.h"

int main(int /*argc*/, char** argv) {
  // Before anything else: the arithmetic's floating-point environment and the separator.
  payout::InitFloatEnvironment();
  payout::SetNumberFormat(payout::ReadLocaleNumberFormat());
  return payout::platform::RunApplication(argv[0], payout::kApplicationTitle,
                                          [] { return std::make_unique<payout::TForm1>(); });
}

// payout-rate: the window.
#include <memory>

#include "Unit1.h"
#include "extended/float_env.h"
#include "platform/application.h"
#include "user_locale/user_locale.h"

int main(int /*argc*/, char** argv) {
  // Before anything else: the arithmetic's floating-point environment and the separator.
  payout::InitFloatEnvironment();
  payout::SetNumberFormat(payout::ReadLocaleNumberFormat());
  return payout::platform::RunApplication(argv[0], payout::kApplicationTitle,
                                          [] { return std::make_unique<payout::TForm1>(); });
}

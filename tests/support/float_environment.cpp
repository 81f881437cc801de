// Every test binary starts the floating-point unit as the programs do.
#include <gtest/gtest.h>

#include "extended/float_env.h"

namespace {

class FloatEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { payout::InitFloatEnvironment(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FloatEnvironment);

}  // namespace

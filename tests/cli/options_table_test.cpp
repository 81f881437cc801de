// The option table against the commands that read it.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "cli/commands.h"
#include "options/table.h"

namespace payout::cli {
namespace {

// A row no part of payoutcalc takes is an option its help may list but that every command
// refuses; a second row of one name is never found.
TEST(OptionTable, EveryOptionIsTakenOnceByName) {
  unsigned taken = kGlobalOptions;
  for (const Subcommand* command : Commands()) taken |= command->options;
  std::set<std::string_view> names;
  for (const options::Rule& rule : options::Rules()) {
    EXPECT_NE(taken & rule.option, 0U) << rule.name << " is taken by no command";
    EXPECT_TRUE(names.insert(rule.name).second) << rule.name << " is in the table twice";
    EXPECT_EQ(rule.read == nullptr, rule.refusal == nullptr) << rule.name;
  }
}

}  // namespace
}  // namespace payout::cli

// The option table against the commands that read it, and the one reader under each part's
// grammar: where the parts differ, each keeps its own rule.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "options/command_line.h"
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

enum class Part { kGlobal, kBatch, kMarket };

struct GrammarCase {
  Part part;
  std::vector<const char*> args;
  std::size_t at;  // where the option stands
  // "argument", "end", "help", "taken", or the problem's message.
  std::string outcome;
};

std::string Outcome(const GrammarCase& c) {
  const auto& [grammar, allowed] =
      c.part == Part::kGlobal ? std::pair{kGlobalGrammar, kGlobalOptions}
      : c.part == Part::kBatch
          ? std::pair{kBatchGrammar, kBatchCommand.options}
          : std::pair{kMarketGrammar, kMarketBatchCommand.options | kMarketCommand.options};
  options::Values values;
  std::size_t i = c.at;
  try {
    switch (options::Take(c.args, i, allowed, grammar, values)) {
      case options::Step::kArgument:
        return "argument";
      case options::Step::kEnd:
        return "end";
      case options::Step::kHelp:
        return "help";
      case options::Step::kTaken:
        return "taken";
    }
  } catch (const options::UsageProblem& problem) {
    return problem.message;
  }
  return "";
}

TEST(OptionGrammar, EachPartKeepsItsRules) {
  const GrammarCase cases[] = {
      // American odds are arguments of the market commands; elsewhere a dash is an option.
      {Part::kMarket, {"-150"}, 0, "argument"},
      {Part::kBatch, {"-x"}, 0, "unknown option: -x"},
      {Part::kGlobal, {"-x"}, 0, "unknown option: -x"},
      {Part::kBatch, {"-"}, 0, "argument"},
      // -- ends the options after the command word only.
      {Part::kMarket, {"--"}, 0, "end"},
      {Part::kBatch, {"--"}, 0, "end"},
      {Part::kGlobal, {"--"}, 0, "unknown option: --"},
      // --name=value after the command word only.
      {Part::kMarket, {"--winners=2"}, 0, "taken"},
      {Part::kBatch, {"--jobs=2"}, 0, "taken"},
      {Part::kGlobal, {"--separator=,"}, 0, "unknown option: --separator=,"},
      {Part::kMarket, {"--json=1"}, 0, "--json takes no value"},
      // --help: batch's only first; the market commands' anywhere, with a value too.
      {Part::kBatch, {"a", "--help"}, 1, "unknown option: --help"},
      {Part::kBatch, {"--help"}, 0, "help"},
      {Part::kMarket, {"2", "--help=x"}, 1, "help"},
      {Part::kGlobal, {"--help"}, 0, "help"},
      // Each part takes only its own options.
      {Part::kMarket, {"--separator", ","}, 0, "unknown option: --separator"},
      {Part::kBatch, {"--winners", "2"}, 0, "unknown option: --winners"},
      {Part::kGlobal, {"--jobs", "2"}, 0, "unknown option: --jobs"},
      // Refusals, in each option's words.
      {Part::kMarket, {"--winners"}, 0, "missing value for --winners"},
      {Part::kMarket, {"--winners", "0"}, 0, "bad value for --winners: '0'"},
      {Part::kBatch, {"--jobs", "0"}, 0, "--jobs takes a whole number from 1 to 1024: 0"},
      {Part::kGlobal, {"--separator", ",,"}, 0, "the value must be one byte: --separator"},
      {Part::kGlobal, {"--separator", "5"}, 0, "unusable separator: 5"},
      {Part::kGlobal, {"--delimiter", ";;"}, 0, "the value must be one byte: --delimiter"},
  };
  for (const GrammarCase& c : cases) {
    std::string line;
    for (const char* arg : c.args) line += std::string(arg) + ' ';
    EXPECT_EQ(Outcome(c), c.outcome) << line;
  }
}

}  // namespace
}  // namespace payout::cli

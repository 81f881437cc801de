/*
 * Reads the entry at args[i] by its table rule under the given grammar and moves i past every
 * entry it used, so repeated calls walk the line. Flags are set directly, and valued options go
 * through their rule's reader.
 */
#include "options/command_line.h"

namespace payout::options {

Step Take(std::span<const char* const> args, std::size_t& i, unsigned allowed,
          const Grammar& grammar, Values& values) {
  const std::string_view arg = args[i];
  const bool option =
      grammar.single_dash ? arg.size() > 1 && arg.starts_with("-") : arg.starts_with("--");
  if (!option) return Step::kArgument;
  if (grammar.double_dash_ends && arg == "--") {
    ++i;
    return Step::kEnd;
  }
  // Without inline values eq stays npos and the whole argument is the name, so "--winners=3" is
  // then an unknown option.
  const auto eq = grammar.inline_values ? arg.find('=') : std::string_view::npos;
  const std::string_view name = arg.substr(0, eq);
  if (grammar.help_first_only ? arg == "--help" && i == 0 : name == "--help") {
    ++i;
    return Step::kHelp;
  }
  const Rule* rule = Find(name, allowed);
  if (rule == nullptr || rule->option == kHelp) {
    throw UsageProblem{"unknown option: " + std::string(arg)};
  }
  if (rule->flag != nullptr) {
    if (eq != std::string_view::npos) throw UsageProblem{std::string(name) + " takes no value"};
    values.*(rule->flag) = true;
    ++i;
    return Step::kTaken;
  }
  std::string_view value;
  if (eq != std::string_view::npos) {
    value = arg.substr(eq + 1);
    ++i;
  } else if (i + 1 < args.size()) {
    value = args[i + 1];
    i += 2;
  } else {
    throw UsageProblem{"missing value for " + std::string(name)};
  }
  if (!rule->read(value, values)) throw UsageProblem{rule->refusal(name, value)};
  return Step::kTaken;
}

}  // namespace payout::options

// Reading options from a command line by the table, under the grammar of the part that reads
// them: the global options stop at the command word; batch's and the market commands' mix with
// the arguments.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "options/table.h"

namespace payout::options {

struct Grammar {
  // "-x" is an option (refused unless known); else only "--x" is, so that -150, American
  // odds, is an argument.
  bool single_dash = false;
  // "--" ends the options.
  bool double_dash_ends = true;
  // "--name=value" as well as "--name value".
  bool inline_values = true;
  // Where --help is taken: only as the first argument, or wherever an option may stand (with
  // inline values, "--help=…" too).
  bool help_first_only = false;
};

// A value the table refuses, an unknown option, a missing value.
struct UsageProblem {
  std::string message;
};

enum class Step {
  kArgument,  // args[i] is no option; i unchanged
  kEnd,       // "--": i past it
  kHelp,      // --help: i past it
  kTaken,     // an option of `allowed`, read into `values`; i past it and its value
};

// Reads the option at args[i]. Throws UsageProblem.
Step Take(std::span<const char* const> args, std::size_t& i, unsigned allowed,
          const Grammar& grammar, Values& values);

}  // namespace payout::options

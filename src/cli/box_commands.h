// What rate, convert and quote share: the note their usage texts end with, the run over a
// fresh box set, and the line of converted odds.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli.h"
#include "errors/errors.h"
#include "rules/box_set.h"
#include "rules/commands.h"

namespace payout::cli {

inline constexpr std::string_view kBoxNote =
    "Every argument is a box text, taken byte for byte; a leading -- lets one begin with --.\n";

// "refused: Edit2 does not sort after "0"" on standard error.
void PrintRefused(const Context& context, Box box);

// Runs `body` over a fresh box set; prints what it returns only when it completes.
template <class Body>
int RunOnBoxes(const Context& context, Body body) {
  TextBoxSet boxes;
  std::string output;
  try {
    if (const ComputeOutcome refused = body(boxes, output)) {
      PrintRefused(context, *refused);
      return kExitRefused;
    }
  } catch (const Exception& error) {
    PrintError(context, error.Message());
    return kExitError;
  }
  context.out->Write(output);
  return kExitOk;
}

// Edit6, Edit7 and Edit8 on one line.
void AppendConverted(const TextBoxSet& boxes, std::string& output);

}  // namespace payout::cli

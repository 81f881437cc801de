// rate: the window's compute command on a fresh box set.
#include "cli/box_commands.h"
#include "cli/commands.h"
#include "cli/joined_text.h"

namespace payout::cli {
namespace {

constexpr std::string_view kHead =
    "Usage: payoutcalc [OPTIONS] rate WIN DRAW LOSS\n"
    "The payout rate of win/draw/loss decimal odds, with four decimals.\n";

// Only the three odds boxes are filled; no target is written, so only compute runs.
int Rate(const Context& context, Arguments args) {
  return RunOnBoxes(context, [&](TextBoxSet& boxes, std::string& output) {
    boxes.Write(Box::kEdit1, args[0]);
    boxes.Write(Box::kEdit2, args[1]);
    boxes.Write(Box::kEdit3, args[2]);
    const ComputeOutcome outcome = RunCompute(boxes);
    // The rate is printed only when compute refused nothing. The outcome is returned either way,
    // for RunOnBoxes to act on.
    if (!outcome) output = boxes.Text(Box::kEdit4) + '\n';
    return outcome;
  });
}

}  // namespace

// The count is exactly three, WIN DRAW LOSS.
extern const Subcommand kRateCommand{"rate", JoinedText<kHead, kBoxNote>::kText, 3, 3, Rate};

}  // namespace payout::cli

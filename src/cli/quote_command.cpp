// quote: compute over the three odds on a fresh box set, then convert at the target.
#include "cli/box_commands.h"
#include "cli/commands.h"
#include "cli/joined_text.h"

namespace payout::cli {
namespace {

// The usage text is joined from three parts, so the default target it names is always
// kInitialTargetText; JoinedText puts them together with kBoxNote.
constexpr std::string_view kHead =
    "Usage: payoutcalc [OPTIONS] quote WIN DRAW LOSS [TARGET]\n"
    "rate, then convert at TARGET (default ";
constexpr std::string_view kDefaultTargetText = kInitialTargetText;
constexpr std::string_view kTail = ", written with the decimal separator).\n";

int Quote(const Context& context, Arguments args) {
  // The 3 and 4 passed to the Subcommand bound the argument count, so args[0] to args[2] always
  // exist and args[3] is the optional TARGET. Without a TARGET, DefaultTarget(context) supplies
  // it.
  const std::string target = args.size() > 3 ? std::string(args[3]) : DefaultTarget(context);
  return RunOnBoxes(context, [&](TextBoxSet& boxes, std::string& output) {
    boxes.Write(Box::kEdit1, args[0]);
    boxes.Write(Box::kEdit2, args[1]);
    boxes.Write(Box::kEdit3, args[2]);
    boxes.Write(Box::kEdit5, target);
    // A refused compute returns at once. Convert never runs and `output` stays empty.
    if (const ComputeOutcome refused = RunCompute(boxes)) return refused;
    RunConvert(boxes);
    // The rate in Edit4 comes first, on its own line, and AppendConverted adds the converted text
    // after it.
    output = boxes.Text(Box::kEdit4) + '\n';
    AppendConverted(boxes, output);
    return ComputeOutcome();
  });
}

}  // namespace

extern const Subcommand kQuoteCommand{
    "quote", JoinedText<kHead, kDefaultTargetText, kTail, kBoxNote>::kText, 3, 4, Quote};

}  // namespace payout::cli

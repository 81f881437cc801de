// convert: the window's convert command on a fresh box set.
#include "cli/box_commands.h"
#include "cli/commands.h"
#include "cli/joined_text.h"

namespace payout::cli {
namespace {

constexpr std::string_view kHead =
    "Usage: payoutcalc [OPTIONS] convert RATE TARGET WIN DRAW LOSS\n"
    "The three odds at the TARGET payout rate, from the RATE shown by rate.\n";

// The RATE and TARGET arguments fill Edit4 and Edit5 and the odds fill Edit1 to Edit3. RunConvert
// then leaves its results in Edit6 to Edit8, which AppendConverted puts on one line.
int Convert(const Context& context, Arguments args) {
  return RunOnBoxes(context, [&](TextBoxSet& boxes, std::string& output) {
    boxes.Write(Box::kEdit4, args[0]);
    boxes.Write(Box::kEdit5, args[1]);
    boxes.Write(Box::kEdit1, args[2]);
    boxes.Write(Box::kEdit2, args[3]);
    boxes.Write(Box::kEdit3, args[4]);
    RunConvert(boxes);
    AppendConverted(boxes, output);
    return ComputeOutcome();
  });
}

}  // namespace

// The command takes exactly five arguments. Its options field is left at 0, so the arguments are
// taken as they are, apart from a leading --help or --.
extern const Subcommand kConvertCommand{"convert", JoinedText<kHead, kBoxNote>::kText, 5, 5,
                                        Convert};

}  // namespace payout::cli

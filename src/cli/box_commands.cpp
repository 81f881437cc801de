// rate, convert and quote: the window's two commands on a fresh box set.
#include <string>

#include "cli/cli.h"
#include "cli/joined_text.h"
#include "cli/quote.h"
#include "errors/errors.h"
#include "rules/box_set.h"
#include "rules/commands.h"

namespace payout::cli {
namespace {

// Each usage ends with the same note on the arguments.
#define PAYOUT_BOX_NOTE \
  "Every argument is a box text, taken byte for byte; a leading -- lets one begin with --.\n"
constexpr std::string_view kRateUsage =
    "Usage: payoutcalc [OPTIONS] rate WIN DRAW LOSS\n"
    "The payout rate of win/draw/loss decimal odds, with four decimals.\n" PAYOUT_BOX_NOTE;
constexpr std::string_view kConvertUsage =
    "Usage: payoutcalc [OPTIONS] convert RATE TARGET WIN DRAW LOSS\n"
    "The three odds at the TARGET payout rate, from the RATE shown by rate.\n" PAYOUT_BOX_NOTE;
constexpr std::string_view kQuoteUsageHead =
    "Usage: payoutcalc [OPTIONS] quote WIN DRAW LOSS [TARGET]\n"
    "rate, then convert at TARGET (default ";
// The usage text shows this constant as it is, while DefaultTarget swaps in the decimal separator
// in use, which the tail's note tells the reader.
constexpr std::string_view kDefaultTargetText = kInitialTargetText;
constexpr std::string_view kQuoteUsageTail =
    ", written with the decimal separator).\n" PAYOUT_BOX_NOTE;
#undef PAYOUT_BOX_NOTE
// JoinedText builds one constant text from the three pieces.
constexpr std::string_view kQuoteUsage =
    JoinedText<kQuoteUsageHead, kDefaultTargetText, kQuoteUsageTail>::kText;

}  // namespace

// Reset comes first, so texts from an earlier run do not carry over. When RunCompute refuses, its
// outcome goes back at once and RunConvert is skipped; otherwise the conversion runs and an empty
// outcome means success.
ComputeOutcome RunQuote(TextBoxSet& boxes, std::string_view win, std::string_view draw,
                        std::string_view loss, std::string_view target) {
  boxes.Reset();
  boxes.Write(Box::kEdit1, win);
  boxes.Write(Box::kEdit2, draw);
  boxes.Write(Box::kEdit3, loss);
  boxes.Write(Box::kEdit5, target);
  if (const ComputeOutcome refused = RunCompute(boxes)) return refused;
  RunConvert(boxes);
  return ComputeOutcome();
}

namespace {

void PrintRefused(const Context& context, Box box) {
  // BoxName's view is printed with %.*s and its size, so the text needs no terminating NUL.
  std::fprintf(context.err, "refused: %.*s does not sort after \"0\"\n",
               static_cast<int>(BoxName(box).size()), BoxName(box).data());
}

// Runs `body` over a fresh box set; prints what it returns only when it completes.
template <class Body>
int RunOnBoxes(const Context& context, Body body) {
  TextBoxSet boxes;
  std::string output;
  // The output is built whole before anything is written, so a refused or failed run leaves
  // standard output empty. A refusal returns kExitRefused and an Exception returns kExitError.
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

int Rate(const Context& context, Arguments args) {
  return RunOnBoxes(context, [&](TextBoxSet& boxes, std::string& output) {
    boxes.Write(Box::kEdit1, args[0]);
    boxes.Write(Box::kEdit2, args[1]);
    boxes.Write(Box::kEdit3, args[2]);
    const ComputeOutcome outcome = RunCompute(boxes);
    // Edit4 is read only on success; on a refusal the output stays empty.
    if (!outcome) output = boxes.Text(Box::kEdit4) + '\n';
    return outcome;
  });
}

void AppendConverted(const TextBoxSet& boxes, std::string& output) {
  output += boxes.Text(Box::kEdit6);
  output += ' ';
  output += boxes.Text(Box::kEdit7);
  output += ' ';
  output += boxes.Text(Box::kEdit8);
  output += '\n';
}

// RATE goes to Edit4 and TARGET to Edit5, then the odds go to Edit1 to Edit3. This path never
// refuses, so only an Exception stops the output.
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

int Quote(const Context& context, Arguments args) {
  // A fourth argument is taken byte for byte as the target; without one, DefaultTarget supplies
  // the initial target with the current separator.
  const std::string target = args.size() > 3 ? std::string(args[3]) : DefaultTarget(context);
  return RunOnBoxes(context, [&](TextBoxSet& boxes, std::string& output) {
    if (const ComputeOutcome refused = RunQuote(boxes, args[0], args[1], args[2], target)) {
      return refused;
    }
    // Two lines come out: the rate from Edit4, then the converted odds.
    output = boxes.Text(Box::kEdit4) + '\n';
    AppendConverted(boxes, output);
    return ComputeOutcome();
  });
}

// The fields are the name, the usage text, the fewest and most arguments, and the run function.
// The options field is false, which becomes 0, so arguments are taken as they are, apart from a
// leading --help or --.
constexpr Subcommand kBoxSubcommands[] = {
    {"rate", kRateUsage, 3, 3, Rate, false},
    {"convert", kConvertUsage, 5, 5, Convert, false},
    {"quote", kQuoteUsage, 3, 4, Quote, false},
};

}  // namespace

std::span<const Subcommand> BoxSubcommands() { return kBoxSubcommands; }

}  // namespace payout::cli

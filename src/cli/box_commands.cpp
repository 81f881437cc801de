// rate, convert and quote: the window's two commands on a fresh box set.
#include <string>

#include "calc/errors.h"
#include "cli/cli.h"
#include "rules/commands.h"

namespace payout::cli {
namespace {

void PrintRefused(const Context& context, Box box) {
  std::fprintf(context.err, "refused: %.*s does not sort after \"0\"\n",
               static_cast<int>(BoxName(box).size()), BoxName(box).data());
}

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
  std::fwrite(output.data(), 1, output.size(), context.out);
  return kExitOk;
}

int Rate(const Context& context, Arguments args) {
  return RunOnBoxes(context, [&](TextBoxSet& boxes, std::string& output) {
    boxes.Write(Box::kEdit1, args[0]);
    boxes.Write(Box::kEdit2, args[1]);
    boxes.Write(Box::kEdit3, args[2]);
    const ComputeOutcome outcome = RunCompute(boxes);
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
  return RunOnBoxes(context, [&](TextBoxSet& boxes, std::string& output) {
    boxes.Write(Box::kEdit1, args[0]);
    boxes.Write(Box::kEdit2, args[1]);
    boxes.Write(Box::kEdit3, args[2]);
    if (args.size() > 3) boxes.Write(Box::kEdit5, args[3]);
    if (const ComputeOutcome refused = RunCompute(boxes)) return refused;
    RunConvert(boxes);
    output = boxes.Text(Box::kEdit4) + '\n';
    AppendConverted(boxes, output);
    return ComputeOutcome();
  });
}

constexpr Subcommand kBoxSubcommands[] = {
    {"rate", "WIN DRAW LOSS", 3, 3, Rate},
    {"convert", "RATE TARGET WIN DRAW LOSS", 5, 5, Convert},
    {"quote", "WIN DRAW LOSS [TARGET]", 3, 4, Quote},
};

}  // namespace

std::span<const Subcommand> BoxSubcommands() { return kBoxSubcommands; }

}  // namespace payout::cli

// payoutcalc: the window's commands from a terminal.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/os_io.h"
#include "cli/output.h"
#include "extended/float_env.h"
#include "options/command_line.h"
#include "options/table.h"
#include "rules/error_text.h"
#include "user_locale/user_locale.h"

#ifndef PAYOUT_VERSION
#error "PAYOUT_VERSION comes from the build"
#endif

namespace payout::cli {
namespace {

std::string UsageText() {
  std::string text =
      "Usage: payoutcalc [OPTIONS] COMMAND ARGUMENTS...\n"
      "Payout rate of win/draw/loss decimal odds, and the odds at a target payout rate.\n"
      "\n"
      "Commands:\n";
  for (const Subcommand* command : Commands()) {
    text += "  ";
    text += Synopsis(*command);
    text += '\n';
  }
  text +=
      "\n"
      "For rate, convert and quote, every argument after the command word is a box text,\n"
      "taken byte for byte (after a leading --). Every command answers COMMAND --help.\n"
      "\n"
      "Options (before the command word):\n";
  text += options::HelpLines(kGlobalOptions);
  text +=
      "\n"
      "Exit status: 0 done; 1 a command raised an error (its message on stderr);\n"
      "2 usage, read, write or CSV error; 3 the compute command refused a box.\n";
  return text;
}

int UsageError(std::string_view message) {
  const std::string text = "payoutcalc: " + VisibleText(message) + '\n' + UsageText();
  std::fwrite(text.data(), 1, text.size(), stderr);
  return kExitUsage;
}

int RunSubcommand(const Context& context, const Subcommand& command, Arguments args) {
  if (command.options == 0 && !args.empty()) {
    const std::string_view first = args[0];
    if (first == "--help") {
      context.out->Write(command.usage);
      return kExitOk;
    }
    if (first == "--") args = args.subspan(1);
  }
  const auto count = static_cast<long>(args.size());
  if (count < command.min_args || count > command.max_args) {
    return UsageError("wrong number of arguments for " + std::string(command.name));
  }
  SetNumberFormat(context.options.format);
  return command.run(context, args);
}

int Dispatch(Context& context, int argc, char** argv) {
  const Arguments args(argv + 1, static_cast<std::size_t>(argc - 1));
  options::Values values;
  values.separator = context.options.format.decimal_separator;
  std::size_t i = 0;
  while (i < args.size()) {
    options::Step step;
    try {
      step = options::Take(args, i, kGlobalOptions, kGlobalGrammar, values);
    } catch (const options::UsageProblem& problem) {
      return UsageError(problem.message);
    }
    if (step == options::Step::kArgument) break;
    if (step == options::Step::kHelp) {
      context.out->Write(UsageText());
      return kExitOk;
    }
    if (values.version) {
      context.out->Write("payoutcalc " PAYOUT_VERSION "\n80-bit extended: ");
      context.out->Write(payout::kArithmeticName);
      context.out->Write("\n");
      return kExitOk;
    }
  }
  context.options.format.decimal_separator = values.separator;
  context.options.delimiter = values.delimiter;
  if (i >= args.size()) return UsageError("missing command");

  const std::string_view name = args[i];
  for (const Subcommand* command : Commands()) {
    if (command->name != name) continue;
    return RunSubcommand(context, *command, args.subspan(i + 1));
  }
  return UsageError("unknown command: " + std::string(name));
}

int Main(int argc, char** argv) {
  Output out(os::kStandardOutput);
  Context context;
  context.options.format = ReadLocaleNumberFormat();
  context.out = &out;
  const int status = Dispatch(context, argc, argv);
  // Output that never arrived is a failure, whatever the command thought of its work.
  if (!out.Flush()) {
    PrintProblem(context, "write error", os::ErrorText(out.Error()));
    return kExitUsage;
  }
  return status;
}

}  // namespace
}  // namespace payout::cli

#ifdef _WIN32
// Windows hands the arguments over as UTF-16; the commands take box texts as UTF-8 bytes.
int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(payout::cli::os::Utf8FromWide(wargv[i]));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char** const utf8_argv = argv.data();
#else
int main(int argc, char** argv) {
  char** const utf8_argv = argv;
#endif
  payout::cli::os::PrepareStandardStreams();
  payout::InitFloatEnvironment();
  return payout::cli::Main(argc, utf8_argv);
}

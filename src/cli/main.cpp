// payoutcalc: the window's commands from a terminal.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/os_io.h"
#include "cli/output.h"
#include "extended/float_env.h"
#include "rules/box_set.h"
#include "rules/error_text.h"
#include "user_locale/user_locale.h"

#ifndef PAYOUT_VERSION
#error "PAYOUT_VERSION comes from the build"
#endif

namespace payout::cli {

void PrintError(const Context& context, std::string_view message) {
  const std::string text = VisibleText(ErrorBoxText(message)) + '\n';
  std::fwrite(text.data(), 1, text.size(), context.err);
}

void AppendProblem(std::string& out, std::string_view what, std::string_view message) {
  out += "payoutcalc: ";
  if (!what.empty()) {
    out += what;
    out += ": ";
  }
  out += VisibleText(message);
  out += '\n';
}

void PrintProblem(const Context& context, std::string_view what, std::string_view message) {
  std::string text;
  AppendProblem(text, what, message);
  std::fwrite(text.data(), 1, text.size(), context.err);
}

std::string DefaultTarget(const Context& context) {
  std::string target(kInitialTargetText);
  std::replace(target.begin(), target.end(), '.', context.options.format.decimal_separator);
  return target;
}

std::string_view Synopsis(const Subcommand& command) noexcept {
  std::string_view line = command.usage.substr(0, command.usage.find('\n'));
  for (const std::string_view prefix : {"Usage: payoutcalc ", "[OPTIONS] "}) {
    if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
  }
  return line;
}

namespace {

std::vector<Subcommand> AllSubcommands() {
  std::vector<Subcommand> all;
  for (auto table : {BoxSubcommands(), BatchSubcommands(), MarketSubcommands()})
    all.insert(all.end(), table.begin(), table.end());
  return all;
}

std::string UsageText() {
  std::string text =
      "Usage: payoutcalc [OPTIONS] COMMAND ARGUMENTS...\n"
      "Payout rate of win/draw/loss decimal odds, and the odds at a target payout rate.\n"
      "\n"
      "Commands:\n";
  for (const Subcommand& command : AllSubcommands()) {
    text += "  ";
    text += Synopsis(command);
    text += '\n';
  }
  text +=
      "\n"
      "For rate, convert and quote, every argument after the command word is a box text,\n"
      "taken byte for byte (after a leading --). Every command answers COMMAND --help.\n"
      "\n"
      "Options (before the command word):\n"
      "  --separator C   the decimal separator (one byte); default: the locale's\n"
      "  --delimiter D   the CSV field delimiter of batch and market-batch (one byte);\n"
      "                  default ',', or ';' when the separator is ','\n"
      "  --help          show this help and exit\n"
      "  --version       show the version and exit\n"
      "\n"
      "Exit status: 0 done; 1 a command raised an error (its message on stderr);\n"
      "2 usage, read, write or CSV error; 3 the compute command refused a box.\n";
  return text;
}

int UsageError(const char* what, const char* detail) {
  const std::string text =
      "payoutcalc: " + VisibleText(std::string(what) + detail) + '\n' + UsageText();
  std::fwrite(text.data(), 1, text.size(), stderr);
  return kExitUsage;
}

int RunSubcommand(const Context& context, const Subcommand& command, Arguments args) {
  if (!command.own_options && !args.empty()) {
    const std::string_view first = args[0];
    if (first == "--help") {
      context.out->Write(command.usage);
      return kExitOk;
    }
    if (first == "--") args = args.subspan(1);
  }
  const auto count = static_cast<long>(args.size());
  if (count < command.min_args || count > command.max_args) {
    return UsageError("wrong number of arguments for ", std::string(command.name).c_str());
  }
  SetNumberFormat(context.options.format);
  return command.run(context, args);
}

// A separator must leave numbers readable: no digit, sign, exponent letter or blank.
bool IsUsableSeparator(char c) {
  return !(c >= '0' && c <= '9') && std::strchr("+-eE ", c) == nullptr && c != '\0';
}

int Dispatch(Context& context, int argc, char** argv) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      context.out->Write(UsageText());
      return kExitOk;
    }
    if (arg == "--version") {
      context.out->Write("payoutcalc " PAYOUT_VERSION "\n80-bit extended: ");
      context.out->Write(payout::kArithmeticName);
      context.out->Write("\n");
      return kExitOk;
    }
    if (arg == "--separator" || arg == "--delimiter") {
      if (i + 1 >= argc) return UsageError("missing value for ", argv[i]);
      const std::string_view value = argv[++i];
      if (value.size() != 1) return UsageError("the value must be one byte: ", argv[i - 1]);
      if (arg == "--separator") {
        if (!IsUsableSeparator(value[0])) return UsageError("unusable separator: ", argv[i]);
        context.options.format.decimal_separator = value[0];
      } else {
        context.options.delimiter = value[0];
      }
      continue;
    }
    if (arg.starts_with("-") && arg.size() > 1) return UsageError("unknown option: ", argv[i]);
    break;
  }
  if (i >= argc) return UsageError("missing command", "");

  const std::string_view name = argv[i];
  for (const Subcommand& command : AllSubcommands()) {
    if (command.name != name) continue;
    return RunSubcommand(context, command,
                         Arguments(argv + i + 1, static_cast<std::size_t>(argc - i - 1)));
  }
  return UsageError("unknown command: ", argv[i]);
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

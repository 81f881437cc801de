// payoutcalc: the window's commands from a terminal.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calc/float_env.h"
#include "cli/cli.h"
#include "rules/error_text.h"

#ifndef PAYOUT_VERSION
#error "PAYOUT_VERSION comes from the build"
#endif

namespace payout::cli {

void PrintError(const Context& context, std::string_view message) {
  const std::string text = ErrorBoxText(message);
  std::fwrite(text.data(), 1, text.size(), context.err);
  std::fputc('\n', context.err);
}

namespace {

std::vector<Subcommand> AllSubcommands() {
  std::vector<Subcommand> all;
  for (auto table : {BoxSubcommands(), BatchSubcommands(), MarketSubcommands()})
    all.insert(all.end(), table.begin(), table.end());
  return all;
}

void PrintUsage(std::FILE* stream) {
  std::fputs(
      "Usage: payoutcalc [OPTIONS] COMMAND ARGUMENTS...\n"
      "Payout rate of win/draw/loss decimal odds, and the odds at a target payout rate.\n"
      "\n"
      "Commands:\n",
      stream);
  for (const Subcommand& command : AllSubcommands()) {
    std::fprintf(stream, "  %.*s %.*s\n", static_cast<int>(command.name.size()),
                 command.name.data(), static_cast<int>(command.synopsis.size()),
                 command.synopsis.data());
  }
  std::fputs(
      "\n"
      "For rate, convert and quote, every argument after the command word is a box text,\n"
      "taken byte for byte. The market commands take their own options: COMMAND --help.\n"
      "\n"
      "Options (before the command word):\n"
      "  --separator C   the decimal separator (one byte); default: the locale's\n"
      "  --delimiter D   the CSV field delimiter of batch (one byte)\n"
      "  --help          show this help and exit\n"
      "  --version       show the version and exit\n"
      "\n"
      "Exit status: 0 done; 1 a command raised an error (its message on stderr);\n"
      "2 usage error (batch: also I/O or CSV errors); 3 the compute command refused a box.\n",
      stream);
}

int UsageError(const char* what, const char* detail) {
  std::fprintf(stderr, "payoutcalc: %s%s\n", what, detail);
  PrintUsage(stderr);
  return kExitUsage;
}

// A separator must leave numbers readable: no digit, sign, exponent letter or blank.
bool IsUsableSeparator(char c) {
  return !(c >= '0' && c <= '9') && std::strchr("+-eE ", c) == nullptr && c != '\0';
}

int Main(int argc, char** argv) {
  Context context;
  context.options.format = ReadLocaleNumberFormat();
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      PrintUsage(stdout);
      return kExitOk;
    }
    if (arg == "--version") {
      std::printf("payoutcalc %s\n", PAYOUT_VERSION);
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
    const int count = argc - i - 1;
    if (count < command.min_args || count > command.max_args) {
      return UsageError("wrong number of arguments for ", argv[i]);
    }
    SetNumberFormat(context.options.format);
    return command.run(context, Arguments(argv + i + 1, static_cast<std::size_t>(count)));
  }
  return UsageError("unknown command: ", argv[i]);
}

}  // namespace
}  // namespace payout::cli

int main(int argc, char** argv) {
  payout::InitFloatEnvironment();
  return payout::cli::Main(argc, argv);
}

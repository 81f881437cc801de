/*
 * Turns the program's messages into lines on standard error, builds the default target text for
 * the current decimal separator, and cuts a command's usage text down to its line in the overview.
 * PrintError and PrintProblem each build their whole line first and hand it to a single fwrite.
 */
#include "cli/cli.h"

#include <algorithm>
#include <string>

#include "rules/box_set.h"
#include "rules/error_text.h"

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
  // Every '.' becomes the decimal separator in use, so with ',' as the separator the initial
  // target reads "0,895".
  std::replace(target.begin(), target.end(), '.', context.options.format.decimal_separator);
  return target;
}

std::string_view Synopsis(const Subcommand& command) noexcept {
  // Without a newline, find returns npos and the whole usage text is kept. Each prefix is dropped
  // only if present and only in this order: "Usage: payoutcalc [OPTIONS] quote WIN DRAW LOSS
  // [TARGET]" gives "quote WIN DRAW LOSS [TARGET]".
  std::string_view line = command.usage.substr(0, command.usage.find('\n'));
  for (const std::string_view prefix : {"Usage: payoutcalc ", "[OPTIONS] "}) {
    if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
  }
  return line;
}

}  // namespace payout::cli

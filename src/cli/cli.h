// The terminal command's pieces: options, streams, what a command is, and the messages.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/output.h"
#include "numtext/number_format.h"

namespace payout::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;    // a command raised an error
inline constexpr int kExitUsage = 2;    // bad command line, I/O or CSV error
inline constexpr int kExitRefused = 3;  // the compute command ended silently at its test

// What the options before the command word set.
struct Options {
  NumberFormat format;
  std::optional<char> delimiter;  // --delimiter, for the CSV commands
};

struct Context {
  Options options;
  Output* out = nullptr;  // checked: a failed write ends the run with exit status 2
  std::FILE* err = stderr;
};

using Arguments = std::span<const char* const>;

struct Subcommand {
  std::string_view name;
  // What `COMMAND --help` shows: "Usage: payoutcalc …" on its first line, then what the
  // command does. The overview's list of commands is made of those first lines.
  std::string_view usage;
  int min_args;
  int max_args;
  int (*run)(const Context& context, Arguments args);
  // The options of the table (options/table.h) it reads after its word, --help and -- among
  // them. A command without any takes its arguments as they are, but for a leading --help,
  // which shows `usage`, and a leading --, dropped before the arguments are counted.
  unsigned options = 0;
};

// The overview's line for a command: its usage line without "Usage: payoutcalc " and the
// global "[OPTIONS] " before the command word.
//   "Usage: payoutcalc [OPTIONS] rate WIN DRAW LOSS\n…" -> "rate WIN DRAW LOSS".
std::string_view Synopsis(const Subcommand& command) noexcept;

// Prints the error line the window's error box would show: the message with its full stop.
// Control bytes show as \xHH here and in PrintProblem.
void PrintError(const Context& context, std::string_view message);
// "payoutcalc: WHAT: MESSAGE" (or "payoutcalc: MESSAGE" for an empty `what`) on its own line.
void PrintProblem(const Context& context, std::string_view what, std::string_view message);
// PrintProblem's line appended to `out`, for a caller that puts several out in one write.
void AppendProblem(std::string& out, std::string_view what, std::string_view message);

// The box commands' initial target "0.895" with the decimal separator in use.
std::string DefaultTarget(const Context& context);

}  // namespace payout::cli

// The terminal command's pieces: options, streams and the table of subcommands.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "calc/number_format.h"

namespace payout::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;    // a command raised an error
inline constexpr int kExitUsage = 2;    // bad command line (or, for batch, I/O or CSV)
inline constexpr int kExitRefused = 3;  // the compute command ended silently at its test

// What the options before the command word set.
struct Options {
  NumberFormat format;
  std::optional<char> delimiter;  // --delimiter, for the CSV commands
};

struct Context {
  Options options;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

using Arguments = std::span<const char* const>;

struct Subcommand {
  std::string_view name;
  std::string_view synopsis;  // the arguments, for the usage text
  int min_args;
  int max_args;
  int (*run)(const Context& context, Arguments args);
};

// rate, convert, quote.
std::span<const Subcommand> BoxSubcommands();
// batch.
std::span<const Subcommand> BatchSubcommands();
// market, reprice, market-batch.
std::span<const Subcommand> MarketSubcommands();

// Prints the error line the window's error box would show: the message with its full stop.
void PrintError(const Context& context, std::string_view message);

}  // namespace payout::cli

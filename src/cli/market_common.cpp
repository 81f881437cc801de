/*
 * Gives the market commands a common frame: RunMarketCommand parses the arguments, answers help,
 * checks how many positional arguments there are and calls the command's body, turning usage
 * problems into kExitUsage and InputErrors into kExitError. The JSON helpers each build a
 * comma-separated run of members without braces, for the caller to place inside its own object.
 * The remaining functions pass the settings' formats and separator on to the market library.
 */
#include "cli/market_common.h"

#include <cstdio>

#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/text_output.h"
#include "market/market_text.h"

namespace payout::cli {

using market::InputError;
using market::Market;
using market::MethodResult;

CommandLine ParseCommandLine(const Context& context, Arguments args, unsigned allowed) {
  CommandLine line;
  Settings& s = line.settings;
  s.separator = context.options.format.decimal_separator;
  // Without a delimiter in the context's options, the default follows from the decimal separator.
  s.delimiter = context.options.delimiter.value_or(DefaultDelimiter(s.separator));
  bool options_done = false;
  for (std::size_t i = 0; i < args.size();) {
    if (!options_done) {
      // Take advances i as it consumes an option, so every step but kArgument loops back.
      // kArgument leaves i on a positional word, which is collected below. Once kEnd is seen,
      // every later word is positional, so after "--" even "--json" is an argument.
      const options::Step step = options::Take(args, i, allowed, kMarketGrammar, s);
      if (step == options::Step::kHelp) line.help = true;
      options_done = step == options::Step::kEnd;
      if (step != options::Step::kArgument) continue;
    }
    line.positional.push_back(args[i++]);
  }
  // Checked after all arguments are read, so the order of the two options does not matter.
  if (s.header && s.outcomes)
    throw options::UsageProblem{"--header and --outcomes exclude each other"};
  return line;
}

int RunMarketCommand(const Context& context, Arguments args, unsigned allowed,
                     std::string_view usage, std::size_t min_positional,
                     int (*body)(const Context&, const CommandLine&)) {
  CommandLine line;
  try {
    line = ParseCommandLine(context, args, allowed);
    if (line.help) {
      context.out->Write(usage);
      context.out->Write("\nOptions (after the command word):\n");
      context.out->Write(options::HelpLines(kMarketOptions));
      return kExitOk;
    }
    // Thrown inside the try, so a missing argument gets the same usage report as a bad option.
    if (line.positional.size() < min_positional) throw options::UsageProblem{"too few arguments"};
  } catch (const options::UsageProblem& problem) {
    PrintProblem(context, "", problem.message);
    // Written to the err stream, not through context.out, so the usage stays off standard output.
    std::fwrite(usage.data(), 1, usage.size(), context.err);
    return kExitUsage;
  }
  try {
    return body(context, line);
  } catch (const InputError& error) {
    PrintError(context, error.Message());
    return kExitError;
  }
}

market::ReportFormat ReportFormatOf(const Settings& s) { return {s.out, s.decimals, s.separator}; }

// Exactly one of the two members is non-null: for name "odds" with a problem, the text is
// "odds_text": null and the reason is a JSON string.
std::string OddsTextJson(std::string_view name, const market::WrittenOdds& written) {
  std::string out = "\"";
  out += name;
  out += "_text\": ";
  out += written.Ok() ? JsonString(written.text) : "null";
  out += ", \"";
  out += name;
  out += "_text_reason\": ";
  out += written.Ok() ? "null" : JsonString(written.problem);
  return out;
}

std::string MeasuresJson(const market::Measures& m) {
  return "\"booksum\": " + JsonNumber(m.booksum) + ", \"payout\": " + JsonNumber(m.payout) +
         ", \"overround\": " + JsonNumber(m.overround) + ", \"hold\": " + JsonNumber(m.hold);
}

std::string SolveJson(const market::SolveReport& solve) {
  const MethodResult& r = solve.result;
  std::string out = "\"method\": " + JsonString(solve.name) +
                    ", \"status\": " + JsonString(solve.status) +
                    ", \"parameter_name\": " + JsonString(solve.parameter_name) +
                    ", \"parameter\": " + JsonNumber(r.parameter) +
                    ", \"iterations\": " + std::to_string(r.iterations) +
                    ", \"residual\": " + JsonNumber(r.residual);
  // The reason member appears only when the result carries one.
  if (!r.reason.empty()) out += ", \"reason\": " + JsonString(r.reason);
  return out;
}

Market ReadMarket(const std::vector<std::string_view>& items, const Settings& s) {
  return market::ReadMarket(items, s.in, s.winners, s.separator);
}

market::Real ReadTarget(std::string_view text, const Settings& s) {
  return market::ReadTarget(text, s.separator);
}

market::RepriceRequest RepriceRequestOf(const Settings& s, FairProbabilities fair) {
  return {s.method, s.grid, s.mode, fair == FairProbabilities::kComputed, s.separator};
}

}  // namespace payout::cli

// The part of payoutcalc's market JSON that market_reference.py reads, from the market library
// alone: for builds that have no payoutcalc, such as WebAssembly (scripts/market_wasm.sh).
//   market_json market [--json] [--winners K] ODDS...
//   market_json reprice [--json] [--method M] [--winners K] TARGET ODDS...
// Exit status 1 when the library refuses the input or the result, 2 for a usage error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/odds_format.h"
#include "market/real.h"
#include "market/reprice.h"

namespace payout::market {
namespace {

// JSON has no infinity or NaN, so any non-finite value is written as null. A finite value is
// printed with %Lg at kRealDigits significant digits, because Real is printed through the long
// double conversion.
std::string Number(Real value) {
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", kRealDigits, value);
  return text;
}

// Items are joined with ", " and no comma comes first; for example {0.5, 0.25} gives "[0.5, 0.25]"
// and an empty span gives "[]".
std::string Numbers(std::span<const Real> values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + Number(values[i]);
  return out + "]";
}

// Returns the members without braces, so each caller can wrap them and append its own members.
// Parameter and residual go through Number, so a non-finite value comes out as null.
std::string ResultJson(Method method, const MethodResult& r) {
  return "\"method\": \"" + std::string(MethodName(method)) + "\", \"status\": \"" +
         std::string(StatusName(r.status)) + "\", \"parameter\": " + Number(r.parameter) +
         ", \"iterations\": " + std::to_string(r.iterations) +
         ", \"residual\": " + Number(r.residual);
}

// The implied probabilities are computed once, and every row of MethodTable removes the margin
// from that same vector. Each method gets a fresh buffer with one slot per outcome. sure_gain is
// an empty object or null, never a number.
std::string MarketJson(const Market& m) {
  const std::vector<Real> implied = ImpliedProbabilities(m.odds);
  const Measures measures = Measure(implied, m.winners);
  std::string out =
      "{\"booksum\": " + Number(measures.booksum) + ", \"payout\": " + Number(measures.payout) +
      ", \"sure_gain\": " + (HasSureGain(measures, m.winners) ? "{}" : "null") + ", \"methods\": [";
  for (const MethodRow& row : MethodTable()) {
    const Method method = row.value;
    std::vector<Real> fair(implied.size());
    const MethodResult r = RemoveMargin(method, implied, m.winners, fair);
    // The first row is found by comparing its address with MethodTable().front(). That only holds
    // if every call of MethodTable returns the same storage.
    out += std::string(&row == &MethodTable().front() ? "" : ", ") + "{" + ResultJson(method, r);
    // A result that is not Ok writes only the method, status, parameter, iterations and residual,
    // with no probabilities.
    if (r.Ok()) {
      std::string flagged = "[";
      for (std::size_t i = 0; i < fair.size(); ++i) {
        // Values that IsProbability rejects are marked true here and written unchanged in
        // "probabilities".
        flagged += std::string(i ? ", " : "") + (IsProbability(fair[i]) ? "false" : "true");
      }
      out += ", \"probabilities\": " + Numbers(fair) + ", \"flagged\": " + flagged + "]";
    }
    out += "}";
  }
  return out + "]}";
}

std::string RepriceJson(const Market& m, Real target, Method method) {
  RepriceRequest request;
  request.method = method;
  const RepricedMarket r = RepriceAtTarget(m, target, request);
  std::string out = "{" + ResultJson(method, r.result) + ", \"outcomes\": [";
  for (std::size_t i = 0; i < r.odds.size(); ++i) {
    out += std::string(i ? ", " : "") + "{\"odds_at_target\": " + Number(r.odds[i]) + "}";
  }
  return out + "]}";
}

// The separator option is dropped only when it is exactly "--separator ." at the front. Any other
// placement or value reaches the command check and gives exit 2.
int Run(std::vector<std::string_view> args) {
  // payoutcalc's separator option, as the reference passes it; this driver writes the point.
  if (args.size() >= 2 && args[0] == "--separator" && args[1] == ".") {
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || (args[0] != "market" && args[0] != "reprice")) return 2;
  const bool reprice = args[0] == "reprice";
  Market m;
  Method method = Method::kMultiplicative;
  std::vector<std::string_view> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--json") continue;
    // Both options need a following value. Given last, the option falls through to the positional
    // list and is read as an odds text.
    if ((args[i] == "--winners" || args[i] == "--method") && i + 1 < args.size()) {
      const std::string_view value = args[++i];
      // i has already moved to the value, so the option name is at i - 1.
      if (args[i - 1] == "--winners") {
        // atoi gives 0 for text that is not a number, and this loop reports nothing about it.
        m.winners = std::atoi(std::string(value).c_str());
      } else if (const auto parsed = ParseMethod(value)) {
        method = *parsed;
      } else {
        return 2;
      }
      continue;
    }
    positional.push_back(args[i]);
  }
  Real target = 0;
  if (reprice) {
    // The first positional text is the target payout, read with '.' as separator. A missing or
    // unreadable target is a usage error.
    if (positional.empty() || !ReadPlainNumber(positional[0], '.', target)) return 2;
    positional.erase(positional.begin());
  }
  for (const std::string_view odds : positional) {
    m.odds.push_back(ReadOdds(odds, OddsFormat::kDecimal));
  }
  // An InputError from ReadOdds or from here propagates to main, which exits with 1 before
  // anything is printed.
  Validate(m);
  const std::string json = reprice ? RepriceJson(m, target, method) : MarketJson(m);
  std::printf("%s\n", json.c_str());
  return 0;
}

}  // namespace
}  // namespace payout::market

// argv[0] is skipped. Only InputError is caught, so any other exception leaves main uncaught.
int main(int argc, char** argv) {
  try {
    return payout::market::Run({argv + 1, argv + argc});
  } catch (const payout::market::InputError& error) {
    std::fprintf(stderr, "%s\n", error.Message().c_str());
    return 1;
  }
}

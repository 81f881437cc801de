// How close the standard-error method's odds and parameter at a target payout come to the same
// method solved in binary128, for every market of a CSV file of decimal odds (one market a
// line, as gen_records writes them) at several targets. Built against two versions of the
// market library, it shows whether a change of the solve moved any result further from the
// exact one:
//   market_closeness < markets.csv > deviations.txt
// writes one line per market and target, "LINE TARGET DEVIATION" (the largest relative
// deviation of the parameter and the odds, or "refused"), and the largest one last.
#include <quadmath.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "market/margin.h"
#include "market/market.h"
#include "market/market_text.h"
#include "market/odds_format.h"

namespace payout::market {
namespace {

__extension__ typedef __float128 Quad;

Quad QuadOf(std::string_view text) {
  const std::string copy(text);
  return strtoflt128(copy.c_str(), nullptr);
}

Quad Absolute(Quad x) { return x < 0 ? -x : x; }

// The implied probability x with x - s sqrt(1 - x) = p, and its slope in s: the method's
// defining equation solved for x directly, u = sqrt(1 - x) the positive root of
// u^2 + s u - (1 - p) = 0.
void Implied(Quad p, Quad s, Quad& x, Quad& dx) {
  const Quad d = sqrtq(s * s + 4 * (1 - p));
  const Quad u = (d - s) / 2;
  x = 1 - u * u;
  dx = 2 * u * u / d;
}

// The step s that takes the fair probabilities to `wanted`, by Newton's method from `s`.
Quad SolveStep(const std::vector<Quad>& fair, Quad wanted, Quad s) {
  for (int i = 0; i < 200; ++i) {
    Quad sum = -wanted, slope = 0;
    for (const Quad p : fair) {
      Quad x, dx;
      Implied(p, s, x, dx);
      sum += x;
      slope += dx;
    }
    const Quad step = sum / slope;
    s -= step;
    if (Absolute(step) <= static_cast<Quad>(1e-32) * (1 + Absolute(s))) break;
  }
  return s;
}

Quad Deviation(Real ours, Quad exact) {
  return Absolute((static_cast<Quad>(ours) - exact) / exact);
}

int Run() {
  const std::vector<std::string> targets{"0.90", "0.95", "1.02"};
  std::string line;
  Quad worst = 0;
  std::string worst_at = "none";
  long number = 0;
  std::vector<std::string_view> fields;
  std::vector<Real> odds, out;
  while (std::getline(std::cin, line)) {
    ++number;
    fields.clear();
    for (std::size_t start = 0;;) {
      const std::size_t comma = line.find(',', start);
      fields.push_back(std::string_view(line).substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    odds.clear();
    std::vector<Quad> implied;
    for (const std::string_view f : fields) {
      odds.push_back(ReadOdds(f, OddsFormat::kDecimal));
      implied.push_back(1 / QuadOf(f));
    }
    Quad booksum = 0, errors = 0;
    for (const Quad pi : implied) {
      booksum += pi;
      errors += sqrtq(1 - pi);
    }
    const Quad fair_step = (booksum - 1) / errors;
    std::vector<Quad> fair;
    for (const Quad pi : implied) fair.push_back(pi - fair_step * sqrtq(1 - pi));
    for (const std::string& target : targets) {
      out.assign(odds.size(), 0.0L);
      const MethodResult r =
          Reprice(Method::kStandardError, odds, 1, ReadTarget(target), out, Parameter::kComputed);
      bool posted = r.Ok();
      for (const Real o : out) posted = posted && o > 1.0L;
      std::printf("%ld %s ", number, target.c_str());
      if (!posted) {
        std::printf("refused\n");
        continue;
      }
      const Quad s = SolveStep(fair, 1 / QuadOf(target), fair_step);
      Quad deviation = Deviation(r.parameter, s);
      for (std::size_t i = 0; i < fair.size(); ++i) {
        Quad x, dx;
        Implied(fair[i], s, x, dx);
        const Quad d = Deviation(out[i], 1 / x);
        if (d > deviation) deviation = d;
      }
      char text[64];
      quadmath_snprintf(text, sizeof text, "%.3Qe", deviation);
      std::printf("%s\n", text);
      if (deviation > worst) {
        worst = deviation;
        worst_at = std::to_string(number) + " at " + target;
      }
    }
  }
  char text[64];
  quadmath_snprintf(text, sizeof text, "%.3Qe", worst);
  std::printf("largest %s (line %s)\n", text, worst_at.c_str());
  return 0;
}

}  // namespace
}  // namespace payout::market

int main() { return payout::market::Run(); }

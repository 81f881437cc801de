// Markets per second for every margin method on 3-way and 10-way markets, taking the margin
// out (fair probabilities) and repricing to a target payout, with the solver's mean
// evaluations per market. One core, a fixed pool of seeded random markets with margins from
// 2% to 15%.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "market/margin.h"
#include "market/market.h"

namespace payout::market {
namespace {

// Each benchmark cycles through the same kPool markets, wrapping its index with % kPool.
constexpr std::size_t kPool = 4096;

// Builds kPool random n-way markets, seeded by n so each size always gets the same pool. Gamma
// weights plus 0.02 are normalised, marked up by 2% to 15% and inverted to odds, e.g. weights
// 1,1,1 with markup 1.06 give implied 0.3533 each and odds 2.83. A market with any implied
// probability of 0.98 or more is dropped and redrawn.
std::vector<std::vector<Real>> Pool(std::size_t n) {
  std::mt19937_64 random(n);
  std::gamma_distribution<double> weight(1.0, 1.0);
  std::uniform_real_distribution<double> margin(0.02, 0.15);
  std::vector<std::vector<Real>> pool;
  while (pool.size() < kPool) {
    std::vector<Real> w(n);
    Real total = 0.0L;
    for (Real& x : w) total += (x = weight(random) + 0.02);
    const Real markup = 1.0L + margin(random);
    std::vector<Real> odds;
    bool ok = true;
    for (const Real x : w) {
      const Real implied = x / total * markup;
      ok = ok && implied < 0.98L;
      odds.push_back(1.0L / implied);
    }
    if (ok) pool.push_back(std::move(odds));
  }
  return pool;
}

// Reports the market rate, and the solver evaluations summed over the run divided by the iteration
// count.
void Finish(benchmark::State& state, long long evaluations) {
  state.SetItemsProcessed(state.iterations());
  state.counters["markets/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["mean_iterations"] = benchmark::Counter(static_cast<double>(evaluations) /
                                                         static_cast<double>(state.iterations()));
}

// Times taking the margin out: odds to implied probabilities, then RemoveMargin into fair. Both
// buffers are sized once, outside the timed loop.
void RunFair(benchmark::State& state, Method method, std::size_t n) {
  const auto pool = Pool(n);
  std::vector<Real> implied(n), fair(n);
  std::size_t next = 0;
  long long evaluations = 0;
  for (auto _ : state) {
    const std::vector<Real>& odds = pool[next];
    next = (next + 1) % kPool;
    ImpliedProbabilities(odds, implied);
    const MethodResult r = RemoveMargin(method, implied, 1, fair);
    evaluations += r.iterations;
    benchmark::DoNotOptimize(fair.data());
    benchmark::DoNotOptimize(r);
  }
  Finish(state, evaluations);
}

// Times repricing each pool market straight from its odds to payout 0.95, into a buffer sized once
// outside the loop.
void RunReprice(benchmark::State& state, Method method, std::size_t n) {
  const auto pool = Pool(n);
  std::vector<Real> out(n);
  std::size_t next = 0;
  long long evaluations = 0;
  for (auto _ : state) {
    const MethodResult r = Reprice(method, pool[next], 1, 0.95L, out);
    next = (next + 1) % kPool;
    evaluations += r.iterations;
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(r);
  }
  Finish(state, evaluations);
}

}  // namespace
}  // namespace payout::market

int main(int argc, char** argv) {
  using payout::market::MethodTable;
  // fair/power/3: fair probabilities by the power method on 3-way markets; reprice/...: the
  // odds at payout 0.95.
  for (const char* kind : {"fair", "reprice"}) {
    // Every kind, size and method row gets its own benchmark, so two kinds and two sizes give four
    // per method.
    for (const std::size_t n : {3, 10}) {
      for (const auto& row : MethodTable()) {
        const auto method = row.value;
        const std::string name =
            std::string(kind) + "/" + std::string(row.name) + "/" + std::to_string(n);
        const bool fair = std::string_view(kind) == "fair";
        // The lambda captures fair, method and n by value, since the loop variables end before any
        // benchmark runs.
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
          if (fair) {
            payout::market::RunFair(state, method, n);
          } else {
            payout::market::RunReprice(state, method, n);
          }
        });
      }
    }
  }
  // Initialize takes the library's own flags out of argv; any argument left over is reported, and
  // the program returns 1 without running.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

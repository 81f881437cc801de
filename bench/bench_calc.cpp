// The number texts and a whole match against the C library doing the same job, on the same
// inputs: TextToNumber vs strtold, FormatFixed vs snprintf, and quote over a box set vs the
// same arithmetic in double with strtod and snprintf.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calc/payout.h"
#include "extended/float_env.h"
#include "extended/soft_float.h"
#include "numtext/text_to_number.h"
#include "rules/commands.h"
#if PAYOUT_BENCH_BOTH
#include "extended/x87_float.h"
#include "match_probe.h"
#endif

namespace {

using payout::Working;

static_assert(LDBL_MANT_DIG == 64, "the C library's baselines here take the x87 long double");

// A Working value as the x87 long double the C library's functions take: the same bytes.
long double AsLongDouble(const Working& x) {
  long double out = 0;
  std::memcpy(&out, &x, 10);
  return out;
}

// A fixed LCG, so every run measures the same inputs.
struct Lcg {
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  std::uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// Odds as bookmakers show them (1.01 to 15.00), and rates as the boxes show them.
const std::vector<std::string>& OddsTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    Lcg lcg;
    char buffer[32];
    for (int i = 0; i < 256; ++i) {
      const unsigned hundredths = 101 + lcg.Next() % 1400;
      if (i % 4 == 3) {
        std::snprintf(buffer, sizeof buffer, "0.%04u", 8000 + lcg.Next() % 2000);
      } else {
        std::snprintf(buffer, sizeof buffer, "%u.%02u", hundredths / 100, hundredths % 100);
      }
      out.emplace_back(buffer);
    }
    return out;
  }();
  return texts;
}

// Past 19 digits, with exponents, far from one.
const std::vector<std::string>& LongTexts() {
  static const std::vector<std::string> texts = {
      "123456789012345678901234",
      "0.0000000000000000000000001234567",
      "6.02214076e23",
      "1.602176634E-19",
      "3.14159265358979323846264",
      "2.718281828459045235360287e+100",
      "9999999999999999999.99999",
      "1e300",
      "4.9406564584124654e-324",
      "1.7976931348623157e308",
      "0.1000000000000000055511151231257827",
      "12345.678901234567890123e-200",
  };
  return texts;
}

template <class Convert>
void Texts(benchmark::State& state, const std::vector<std::string>& texts, Convert convert) {
  payout::InitFloatEnvironment();
  std::size_t i = 0;
  for (auto _ : state) {
    auto value = convert(texts[i]);
    benchmark::DoNotOptimize(value);
    if (++i == texts.size()) i = 0;  // no division: it would cost more than a conversion
  }
}

Working Ours(const std::string& text) { return payout::TextToNumber(text); }
long double Strtold(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

void BM_TextToNumber_Odds(benchmark::State& s) { Texts(s, OddsTexts(), Ours); }
void BM_Strtold_Odds(benchmark::State& s) { Texts(s, OddsTexts(), Strtold); }
void BM_TextToNumber_Long(benchmark::State& s) { Texts(s, LongTexts(), Ours); }
void BM_Strtold_Long(benchmark::State& s) { Texts(s, LongTexts(), Strtold); }
BENCHMARK(BM_TextToNumber_Odds);
BENCHMARK(BM_Strtold_Odds);
BENCHMARK(BM_TextToNumber_Long);
BENCHMARK(BM_Strtold_Long);

// What the commands format: payout rates (Odds values) and converted odds (working values).
const std::vector<Working>& Values() {
  static const std::vector<Working> values = [] {
    payout::InitFloatEnvironment();
    std::vector<Working> out;
    Lcg lcg;
    for (int i = 0; i < 256; ++i) {
      const auto odds = [&] { return static_cast<float>(101 + lcg.Next() % 1400) / 100.0f; };
      const float rate = payout::PayoutRate(odds(), odds(), odds());
      out.push_back(i % 2 == 0 ? payout::Widen(rate) : payout::ConvertOdds(odds(), 0.895f, rate));
    }
    return out;
  }();
  return values;
}

template <class Format>
void Formats(benchmark::State& state, Format format) {
  payout::InitFloatEnvironment();
  const std::vector<Working>& values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    format(values[i]);
    if (++i == values.size()) i = 0;
  }
}

void BM_FormatFixed_4(benchmark::State& s) {
  Formats(s, [](Working v) {
    std::string text = payout::FormatFixed(v, payout::kRatePattern);
    benchmark::DoNotOptimize(text.data());
  });
}
void BM_Snprintf_4(benchmark::State& s) {
  Formats(s, [](Working v) {
    char text[64];
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.4Lf", AsLongDouble(v)));
    benchmark::DoNotOptimize(text);
  });
}
void BM_FormatFixed_3(benchmark::State& s) {
  Formats(s, [](Working v) {
    std::string text = payout::FormatFixed(v, payout::kOddsPattern);
    benchmark::DoNotOptimize(text.data());
  });
}
void BM_Snprintf_3(benchmark::State& s) {
  Formats(s, [](Working v) {
    char text[64];
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.3Lf", AsLongDouble(v)));
    benchmark::DoNotOptimize(text);
  });
}
BENCHMARK(BM_FormatFixed_4);
BENCHMARK(BM_Snprintf_4);
BENCHMARK(BM_FormatFixed_3);
BENCHMARK(BM_Snprintf_3);

// One match: the three odds of a record, compute then convert at the default target.
void BM_Match(benchmark::State& state) {
  payout::InitFloatEnvironment();
  const std::vector<std::string>& texts = OddsTexts();
  payout::TextBoxSet boxes;
  std::size_t i = 0;
  for (auto _ : state) {
    boxes.Reset();
    boxes.Write(payout::Box::kEdit1, texts[i]);
    boxes.Write(payout::Box::kEdit2, texts[i + 1]);
    boxes.Write(payout::Box::kEdit3, texts[i + 2]);
    payout::RunCompute(boxes);
    payout::RunConvert(boxes);
    benchmark::DoNotOptimize(boxes.Text(payout::Box::kEdit8).data());
    i += 3;
    if (i + 3 > texts.size()) i = 0;
  }
}

// The same match the way a quick script does it: double, strtod, snprintf.
void BM_Match_Double(benchmark::State& state) {
  const std::vector<std::string>& texts = OddsTexts();
  std::size_t i = 0;
  char rate_text[64], out[3][64];
  for (auto _ : state) {
    const double win = std::strtod(texts[i].c_str(), nullptr);
    const double draw = std::strtod(texts[i + 1].c_str(), nullptr);
    const double loss = std::strtod(texts[i + 2].c_str(), nullptr);
    const double target = std::strtod("0.895", nullptr);
    std::snprintf(rate_text, sizeof rate_text, "%.4f", 1 / (1 / win + 1 / draw + 1 / loss));
    const double rate = std::strtod(rate_text, nullptr);
    std::snprintf(out[0], sizeof out[0], "%.3f", win * target / rate);
    std::snprintf(out[1], sizeof out[1], "%.3f", draw * target / rate);
    std::snprintf(out[2], sizeof out[2], "%.3f", loss * target / rate);
    benchmark::DoNotOptimize(out);
    i += 3;
    if (i + 3 > texts.size()) i = 0;
  }
}
BENCHMARK(BM_Match);
BENCHMARK(BM_Match_Double);

#if PAYOUT_BENCH_BOTH
// The same matches with the software model and with the unit, whichever this build uses.
template <class Run>
void Matches(benchmark::State& state, Run run) {
  payout::InitFloatEnvironment();
  const std::vector<std::string>& texts = OddsTexts();
  for (auto _ : state) benchmark::DoNotOptimize(run(texts, 1));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(texts.size() / 3));
}
void BM_MatchBuild(benchmark::State& s) { Matches(s, payout::bench::RunMatches); }
void BM_MatchOther(benchmark::State& s) { Matches(s, payout_other::bench::RunMatches); }
BENCHMARK(BM_MatchBuild);
BENCHMARK(BM_MatchOther);

// Each operation of the model and of the unit in a dependent chain, the way a formula's steps
// follow each other: a result is the next operation's operand.
template <class Step>
void Chain(benchmark::State& state, Step step) {
  payout::InitFloatEnvironment();
  payout::Working x = payout::soft::FromInteger(3);
  payout::FpFlags flags = 0;
  std::uint64_t i = 0;
  for (auto _ : state) {
    x = step(x, (i++ & 1) != 0, flags);
    benchmark::DoNotOptimize(x);
  }
  benchmark::DoNotOptimize(flags);
}

// Operands that keep the chains in range: x + 0.75 - 0.75 ..., x * 1.25 * 0.8 ..., 3 / x, and
// x rounded plus 0.75, which climbs by one a step.
const payout::Working kQuarter3 = payout::Extended::FromParts(0xC000000000000000ULL, 0x3FFE);
const payout::Working kMinusQuarter3 = kQuarter3.Negated();
const payout::Working kFiveQuarters = payout::Extended::FromParts(0xA000000000000000ULL, 0x3FFF);
const payout::Working kFourFifths = payout::Extended::FromParts(0xCCCCCCCCCCCCCCCDULL, 0x3FFE);
const payout::Working kThree = payout::soft::FromInteger(3);

#define PAYOUT_OP_BENCHMARKS(ns)                                              \
  void BM_Op_add_##ns(benchmark::State& s) {                                  \
    Chain(s, [](payout::Working x, bool odd, payout::FpFlags& f) {            \
      return payout::ns::Add(x, odd ? kMinusQuarter3 : kQuarter3, f);         \
    });                                                                       \
  }                                                                           \
  void BM_Op_multiply_##ns(benchmark::State& s) {                             \
    Chain(s, [](payout::Working x, bool odd, payout::FpFlags& f) {            \
      return payout::ns::Multiply(x, odd ? kFourFifths : kFiveQuarters, f);   \
    });                                                                       \
  }                                                                           \
  void BM_Op_divide_##ns(benchmark::State& s) {                               \
    Chain(s, [](payout::Working x, bool, payout::FpFlags& f) {                \
      return payout::ns::Divide(kThree, x, f);                                \
    });                                                                       \
  }                                                                           \
  void BM_Op_narrow_widen_##ns(benchmark::State& s) {                         \
    Chain(s, [](payout::Working x, bool, payout::FpFlags& f) {                \
      return payout::ns::FromSingle(payout::ns::ToSingle(x, f), f);           \
    });                                                                       \
  }                                                                           \
  void BM_Op_round_add_##ns(benchmark::State& s) {                            \
    Chain(s, [](payout::Working x, bool, payout::FpFlags& f) {                \
      return payout::ns::Add(payout::ns::RoundToInteger(x, f), kQuarter3, f); \
    });                                                                       \
  }                                                                           \
  BENCHMARK(BM_Op_add_##ns);                                                  \
  BENCHMARK(BM_Op_multiply_##ns);                                             \
  BENCHMARK(BM_Op_divide_##ns);                                               \
  BENCHMARK(BM_Op_narrow_widen_##ns);                                         \
  BENCHMARK(BM_Op_round_add_##ns)

PAYOUT_OP_BENCHMARKS(soft);
PAYOUT_OP_BENCHMARKS(x87);
#endif

}  // namespace

BENCHMARK_MAIN();

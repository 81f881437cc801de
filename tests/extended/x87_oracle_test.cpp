// The software model against the x87 unit itself, operation by operation: result bits and
// flags, over the special operands crossed with each other and over seeded random operands.
// The random runs split into shards, one process each, so that a long run uses every core:
//   PAYOUT_ORACLE_CASES=N   random cases an operation over all shards (default 2,000,000)
//   PAYOUT_ORACLE_SHARD=K/N this process runs shard K (from 0) of N, its share of the cases
//   PAYOUT_ORACLE_SEED=S    a new family of streams (default 0, the streams ctest runs)
// Shard K of family S draws from its own stream, whatever N is, so shards of one family never
// repeat each other's operands, and a run with another S draws fresh ones. Each random test
// prints its seeds and cases.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "extended/soft_float.h"
#include "extended/x87_float.h"
#include "operands.h"

namespace payout {
namespace {

using testing::Canonical;
using testing::HexOf;

// A whole number from the environment, or `fallback` when it is not set; a malformed one
// ends the run rather than testing something else than was asked.
std::uint64_t NumberFromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const std::uint64_t value = std::strtoull(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != '\0') {
    std::fprintf(stderr, "%s is not a whole number: '%s'\n", name, text);
    std::exit(2);
  }
  return value;
}

struct Shard {
  std::uint64_t index = 0;
  std::uint64_t count = 1;
};

Shard ShardFromEnvironment() {
  const char* text = std::getenv("PAYOUT_ORACLE_SHARD");
  Shard shard;
  if (text == nullptr) return shard;
  unsigned long long k = 0, n = 0;
  char rest = 0;
  if (std::sscanf(text, "%llu/%llu%c", &k, &n, &rest) != 2 || n == 0 || k >= n) {
    std::fprintf(stderr, "PAYOUT_ORACLE_SHARD is K/N with 0 <= K < N: '%s'\n", text);
    std::exit(2);
  }
  shard.index = k;
  shard.count = n;
  return shard;
}

// This process's part of the random runs: its cases an operation and its streams.
class RandomRun {
 public:
  RandomRun()
      : total_(NumberFromEnvironment("PAYOUT_ORACLE_CASES", 2'000'000)),
        family_(NumberFromEnvironment("PAYOUT_ORACLE_SEED", 0)),
        shard_(ShardFromEnvironment()) {}

  // The shard's share; the first shards take one more where N does not divide the total.
  std::uint64_t Cases() const {
    return total_ / shard_.count + (shard_.index < total_ % shard_.count ? 1 : 0);
  }

  // The seed of a test's stream: `base` itself for shard 0 of family 0, else `base` mixed with
  // the stream's number by SplitMix64's finaliser, so that near numbers seed far-apart states.
  std::uint64_t Seed(std::uint64_t base) const {
    std::uint64_t z = (family_ << 20) + shard_.index;
    if (z == 0) return base;
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return base ^ z ^ (z >> 31);
  }

  void Report(const char* test, std::uint64_t base) const {
    std::printf("%s: shard %" PRIu64 "/%" PRIu64 ", family %" PRIu64 ", seed 0x%016" PRIx64
                ", %" PRIu64 " cases an operation\n",
                test, shard_.index, shard_.count, family_, Seed(base), Cases());
    std::fflush(stdout);
  }

 private:
  std::uint64_t total_;
  std::uint64_t family_;
  Shard shard_;
};

const RandomRun& ThisRun() {
  static const RandomRun run;
  return run;
}

using Binary = Extended (*)(const Extended&, const Extended&, FpFlags&) noexcept;

struct BinaryOp {
  const char* name;
  Binary model;
  Binary unit;
};

const BinaryOp kBinaryOps[] = {
    {"add", &soft::Add, &x87::Add},
    {"subtract", &soft::Subtract, &x87::Subtract},
    {"multiply", &soft::Multiply, &x87::Multiply},
    {"divide", &soft::Divide, &x87::Divide},
};

std::string FlagText(FpFlags f) {
  std::string out;
  const char* names[] = {"IE", "DE", "ZE", "OE", "UE", "PE"};
  for (int i = 0; i < 6; ++i) {
    if ((f >> i) & 1) out += std::string(out.empty() ? "" : "|") + names[i];
  }
  return out.empty() ? "-" : out;
}

// Counts mismatches and reports the first few with their operands in hex.
class Mismatches {
 public:
  explicit Mismatches(std::string op) : op_(std::move(op)) {}
  ~Mismatches() { EXPECT_EQ(count_, 0u) << op_ << ": mismatches"; }

  void Check(const std::string& operands, const std::string& model, const std::string& unit) {
    if (model == unit) return;
    if (++count_ <= 10)
      ADD_FAILURE() << op_ << " " << operands << ": model " << model << ", unit " << unit;
  }

 private:
  std::string op_;
  unsigned count_ = 0;
};

std::string Outcome(const Extended& r, FpFlags f) { return HexOf(r) + " " + FlagText(f); }

void CheckBinary(const BinaryOp& op, const Extended& a, const Extended& b, Mismatches& m) {
  FpFlags model_flags = 0, unit_flags = 0;
  const Extended model = op.model(a, b, model_flags);
  const Extended unit = op.unit(a, b, unit_flags);
  if (model.SameBits(unit) && model_flags == unit_flags) return;  // texts only for a report
  m.Check(HexOf(a) + ", " + HexOf(b), Outcome(model, model_flags), Outcome(unit, unit_flags));
}

TEST(X87Oracle, BinaryOperationsOnSpecialOperands) {
  const auto operands = testing::SpecialOperands();
  for (const BinaryOp& op : kBinaryOps) {
    Mismatches m(op.name);
    for (const Extended& a : operands) {
      for (const Extended& b : operands) CheckBinary(op, a, b, m);
    }
  }
}

TEST(X87Oracle, BinaryOperationsOnRandomOperands) {
  const std::uint64_t cases = ThisRun().Cases();
  ThisRun().Report("binary", 0x5EED0001);
  for (const BinaryOp& op : kBinaryOps) {
    Mismatches m(op.name);
    testing::OperandGenerator random(ThisRun().Seed(0x5EED0001));
    for (std::uint64_t i = 0; i < cases; ++i) {
      const Extended a = random.Next();
      // Operands of nearby exponents too, where additions cancel and products meet the edges.
      const Extended b = (i & 1) ? random.Next() : random.Near(a.BiasedExponent(), 70);
      CheckBinary(op, a, b, m);
    }
  }
}

// The example that shows tininess detected after rounding with an unbounded exponent:
// 2^-16382 (1 - 2^-32) * (1 + 2^-32) is normal after rounding, yet underflow is reported.
TEST(X87Oracle, TininessAfterRounding) {
  const Extended a = testing::Bits(0, 0x7FFFFFFF80000000ULL);
  const Extended b = testing::Bits(0x3FFF, 0x8000000080000000ULL);
  FpFlags model_flags = 0, unit_flags = 0;
  const Extended model = soft::Multiply(a, b, model_flags);
  const Extended unit = x87::Multiply(a, b, unit_flags);
  EXPECT_EQ(HexOf(model), HexOf(unit));
  EXPECT_EQ(FlagText(model_flags), FlagText(unit_flags));
}

enum class Unary { kRound, kNarrow, kCompare };

// The texts of a result are made only for a report: the long runs compare bits.
void CheckUnary(Unary op, const Extended& x, Mismatches& m) {
  FpFlags mf = 0, uf = 0;
  switch (op) {
    case Unary::kRound: {
      const Extended model = soft::RoundToInteger(x, mf);
      const Extended unit = x87::RoundToInteger(x, uf);
      if (!model.SameBits(unit) || mf != uf)
        m.Check(HexOf(x), Outcome(model, mf), Outcome(unit, uf));
      break;
    }
    case Unary::kNarrow: {
      const std::uint32_t model = single::BitsOf(soft::ToSingle(x, mf));
      const std::uint32_t unit = single::BitsOf(x87::ToSingle(x, uf));
      if (model != unit || mf != uf) {
        m.Check(HexOf(x), std::to_string(model) + " " + FlagText(mf),
                std::to_string(unit) + " " + FlagText(uf));
      }
      break;
    }
    case Unary::kCompare: {
      const int model = static_cast<int>(soft::Compare(x, Extended::One(), mf));
      const int unit = static_cast<int>(x87::Compare(x, Extended::One(), uf));
      if (model != unit || mf != uf) {
        m.Check(HexOf(x), std::to_string(model) + FlagText(mf),
                std::to_string(unit) + FlagText(uf));
      }
      break;
    }
  }
}

TEST(X87Oracle, UnaryOperations) {
  const std::uint64_t cases = ThisRun().Cases();
  ThisRun().Report("unary", 0x5EED0002);
  const std::pair<Unary, const char*> ops[] = {
      {Unary::kRound, "round"}, {Unary::kNarrow, "narrow"}, {Unary::kCompare, "compare"}};
  for (const auto& [op, name] : ops) {
    Mismatches m(name);
    for (const Extended& x : testing::SpecialOperands()) CheckUnary(op, x, m);
    testing::OperandGenerator random(ThisRun().Seed(0x5EED0002));
    for (std::uint64_t i = 0; i < cases; ++i) {
      // Rounding to an integer is decided around one; narrowing around the single range.
      const Extended x = op == Unary::kRound    ? random.Near(0x3FFF + 32, 40)
                         : op == Unary::kNarrow ? random.Near(0x3FFF, 160)
                                                : random.Next();
      CheckUnary(op, x, m);
    }
  }
}

TEST(X87Oracle, CompareOnSpecialOperands) {
  const auto operands = testing::SpecialOperands();
  Mismatches m("compare");
  for (const Extended& a : operands) {
    for (const Extended& b : operands) {
      FpFlags mf = 0, uf = 0;
      const int model = static_cast<int>(soft::Compare(a, b, mf));
      const int unit = static_cast<int>(x87::Compare(a, b, uf));
      m.Check(HexOf(a) + ", " + HexOf(b), std::to_string(model) + FlagText(mf),
              std::to_string(unit) + FlagText(uf));
    }
  }
}

void CheckWidenAndNarrowBack(std::uint32_t bits, Mismatches& m) {
  const float value = single::FromBits(bits);
  FpFlags mf = 0, uf = 0;
  const Extended model_wide = soft::FromSingle(value, mf);
  const Extended unit_wide = x87::FromSingle(value, uf);
  if (!model_wide.SameBits(unit_wide) || mf != uf) {
    m.Check(std::to_string(bits), Outcome(model_wide, mf), Outcome(unit_wide, uf));
  }
  FpFlags mnf = 0, unf = 0;
  const std::uint32_t model = single::BitsOf(soft::ToSingle(model_wide, mnf));
  const std::uint32_t unit = single::BitsOf(x87::ToSingle(model_wide, unf));
  if (model != unit || mnf != unf) {
    m.Check("back " + std::to_string(bits), std::to_string(model) + FlagText(mnf),
            std::to_string(unit) + FlagText(unf));
  }
}

// A sample of every exponent and a stretch of each end of the fraction; every value of the
// format in AllSinglesWidenedAndNarrowedBack.
TEST(X87Oracle, SinglesWidenedAndNarrowedBack) {
  Mismatches m("single");
  for (std::uint32_t high = 0; high < 512; ++high) {
    for (std::uint32_t low : {0u, 1u, 2u, 0x3FFFFFu, 0x400000u, 0x400001u, 0x7FFFFEu, 0x7FFFFFu}) {
      CheckWidenAndNarrowBack((high << 23) | low, m);
    }
  }
  testing::OperandGenerator random(ThisRun().Seed(0x5EED0003));
  for (std::uint64_t i = 0; i < ThisRun().Cases(); ++i) {
    CheckWidenAndNarrowBack(static_cast<std::uint32_t>(random.Raw()), m);
  }
}

TEST(X87OracleLong, AllSinglesWidenedAndNarrowedBack) {
  Mismatches m("single");
  std::uint32_t bits = 0;
  do {
    CheckWidenAndNarrowBack(bits, m);
  } while (++bits != 0);
}

TEST(X87Oracle, IntegersWidened) {
  testing::OperandGenerator random(0x5EED0004);
  for (std::uint64_t i = 0; i < 100000; ++i) {
    const std::uint64_t n = random.Raw() >> (i % 64);
    EXPECT_TRUE(soft::FromInteger(n).SameBits(x87::FromInteger(n))) << n;
  }
  for (const std::uint64_t n : {0ULL, 1ULL, ~0ULL, 1ULL << 63, (1ULL << 63) - 1}) {
    EXPECT_TRUE(soft::FromInteger(n).SameBits(x87::FromInteger(n))) << n;
  }
}

}  // namespace
}  // namespace payout

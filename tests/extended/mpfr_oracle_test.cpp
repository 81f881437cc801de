// The software model against GNU MPFR, an oracle that needs no x87 and so runs on every
// processor: each operation on finite operands at 64 bits (24 for the single format) with the
// format's exponent range and its denormals, flags from MPFR's ternary value and exponents.
// NaNs, infinities and zero divisors are a table, which x87_oracle_test holds against the unit.
// PAYOUT_ORACLE_CASES sets the random cases an operation (default 300,000).
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdlib>
#include <string>

#include "extended/soft_float.h"
#include "operands.h"

namespace payout {
namespace {

using testing::HexOf;

std::uint64_t RandomCases() {
  const char* text = std::getenv("PAYOUT_ORACLE_CASES");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 300'000;
}

// An MPFR number of the given precision with the exponent range of one of our formats: the
// smallest denormal is 0.5 * 2^(emin), the largest finite value below 2^emax.
struct Format {
  mpfr_prec_t precision;
  mpfr_exp_t emin;  // MPFR's exponent of the smallest denormal
  mpfr_exp_t emax;
  int smallest_normal_exponent;  // 2^this is the smallest normal
};
constexpr Format kExtended{64, -16444, 16384, -16382};
constexpr Format kSingle{24, -148, 128, -126};

class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  ~Mpfr() { mpfr_clear(value_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

void SetExtended(mpfr_ptr out, const Extended& x) {
  const int exponent = (x.IsBelowNormal() ? 1 : x.BiasedExponent()) - Extended::kExponentBias - 63;
  mpfr_set_ui_2exp(out, x.Significand(), exponent, MPFR_RNDN);  // exact at 64 bits
  if (x.Negative()) mpfr_neg(out, out, MPFR_RNDN);
}

Extended GetExtended(mpfr_srcptr x) {
  const bool negative = mpfr_signbit(x) != 0;
  if (mpfr_inf_p(x)) return Extended::Infinity(negative);
  if (mpfr_zero_p(x)) return Extended::Zero(negative);
  mpz_t z;
  mpz_init(z);
  const mpfr_exp_t e = mpfr_get_z_2exp(z, x);
  mpz_abs(z, z);
  std::uint64_t significand = mpz_get_ui(z);
  mpz_clear(z);
  const int shift = __builtin_clzll(significand);
  FpFlags exact = 0;  // at most 64 bits and in range: packing only places the bits
  return RoundPack(negative, static_cast<std::int32_t>(e - shift + Extended::kExponentBias + 63),
                   significand << shift, 0, exact);
}

// Runs `op` into `result` within `format` and returns the flags the unit would raise.
template <class Op>
FpFlags RunInFormat(const Format& format, mpfr_ptr result, Op op) {
  // Tininess after rounding: the result rounded with an unbounded exponent.
  Mpfr unbounded(format.precision);
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
  op(unbounded.get());
  const bool tiny = !mpfr_zero_p(unbounded.get()) && !mpfr_inf_p(unbounded.get()) &&
                    mpfr_get_exp(unbounded.get()) - 1 < format.smallest_normal_exponent;

  mpfr_set_emin(format.emin);
  mpfr_set_emax(format.emax);
  mpfr_clear_flags();
  int ternary = op(result);
  ternary = mpfr_check_range(result, ternary, MPFR_RNDN);
  ternary = mpfr_subnormalize(result, ternary, MPFR_RNDN);
  FpFlags flags = 0;
  if (ternary != 0) flags |= kFlagInexact;
  if (mpfr_overflow_p()) flags |= kFlagOverflow | kFlagInexact;
  if (tiny && ternary != 0) flags |= kFlagUnderflow;
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
  return flags;
}

struct Mismatches {
  std::string op;
  unsigned count = 0;
  void Check(const std::string& what, const std::string& model, const std::string& mpfr) {
    if (model != mpfr && ++count <= 10) {
      ADD_FAILURE() << op << " " << what << ": model " << model << ", MPFR " << mpfr;
    }
  }
  ~Mismatches() { EXPECT_EQ(count, 0u) << op; }
};

using Binary = Extended (*)(const Extended&, const Extended&, FpFlags&) noexcept;
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

bool Finite(const Extended& x) { return x.IsFinite(); }

TEST(MpfrOracle, BinaryOperationsOnFiniteOperands) {
  const struct {
    const char* name;
    Binary model;
    MpfrBinary mpfr;
  } ops[] = {{"add", &soft::Add, &mpfr_add},
             {"subtract", &soft::Subtract, &mpfr_sub},
             {"multiply", &soft::Multiply, &mpfr_mul},
             {"divide", &soft::Divide, &mpfr_div}};
  const auto specials = testing::SpecialOperands();
  for (const auto& op : ops) {
    Mismatches m{op.name};
    testing::OperandGenerator random(0x5EED0101);
    Mpfr a(64), b(64), r(64);
    const auto check = [&](const Extended& x, const Extended& y) {
      if (!Finite(x) || !Finite(y) || (op.mpfr == &mpfr_div && y.IsZero())) return;
      FpFlags model_flags = 0;
      const Extended model = op.model(x, y, model_flags);
      SetExtended(a.get(), x);
      SetExtended(b.get(), y);
      FpFlags flags = RunInFormat(kExtended, r.get(), [&](mpfr_ptr out) {
        return op.mpfr(out, a.get(), b.get(), MPFR_RNDN);
      });
      if (x.IsDenormal() || y.IsDenormal()) flags |= kFlagDenormal;
      m.Check(HexOf(x) + ", " + HexOf(y), HexOf(model) + " " + std::to_string(model_flags),
              HexOf(GetExtended(r.get())) + " " + std::to_string(flags));
    };
    for (const Extended& x : specials) {
      for (const Extended& y : specials) check(x, y);
    }
    for (std::uint64_t i = 0; i < RandomCases(); ++i) {
      const Extended x = random.Next();
      check(x, (i & 1) ? random.Next() : random.Near(x.BiasedExponent(), 70));
    }
  }
}

TEST(MpfrOracle, RoundToIntegerAndNarrowToSingle) {
  Mismatches round{"round"}, narrow{"narrow"};
  testing::OperandGenerator random(0x5EED0102);
  Mpfr a(64), r(64), s(24);
  const auto check = [&](const Extended& x) {
    if (!Finite(x)) return;
    SetExtended(a.get(), x);
    FpFlags model_flags = 0;
    const Extended model = soft::RoundToInteger(x, model_flags);
    mpfr_rint(r.get(), a.get(), MPFR_RNDN);  // ties to even
    FpFlags flags = mpfr_equal_p(r.get(), a.get()) ? 0 : kFlagInexact;
    if (x.IsDenormal()) flags |= kFlagDenormal;
    // frndint keeps the sign of a value that rounds to zero.
    Extended expected = GetExtended(r.get());
    if (expected.IsZero()) expected = Extended::Zero(x.Negative());
    round.Check(HexOf(x), HexOf(model) + " " + std::to_string(model_flags),
                HexOf(expected) + " " + std::to_string(flags));

    FpFlags narrow_flags = 0;
    const std::uint32_t bits = single::BitsOf(soft::ToSingle(x, narrow_flags));
    const FpFlags expected_flags = RunInFormat(
        kSingle, s.get(), [&](mpfr_ptr out) { return mpfr_set(out, a.get(), MPFR_RNDN); });
    const float expected_single = mpfr_get_flt(s.get(), MPFR_RNDN);  // exact: 24 bits in range
    narrow.Check(
        HexOf(x), std::to_string(bits) + " " + std::to_string(narrow_flags),
        std::to_string(single::BitsOf(expected_single)) + " " + std::to_string(expected_flags));
  };
  for (const Extended& x : testing::SpecialOperands()) check(x);
  for (std::uint64_t i = 0; i < RandomCases(); ++i) {
    check(random.Near(0x3FFF + 32, 40));
    check(random.Near(0x3FFF, 160));
  }
}

// What MPFR is not asked: NaNs, infinities, zero divisors, the unit's default NaN. The rows are
// the unit's own answers (x87_oracle_test checks every pair of these operands against it).
TEST(MpfrOracle, SpecialOperandsByTable) {
  using testing::Bits;
  const Extended one = Extended::One();
  const Extended zero = Extended::Zero();
  const Extended inf = Extended::Infinity();
  const Extended qnan = Bits(0x7FFF, 0xC000000000000001ULL);
  const Extended snan = Bits(0x7FFF, 0x8000000000000001ULL);
  const Extended denormal = Bits(0, 1);
  const struct {
    const char* what;
    Binary op;
    Extended a, b, result;
    FpFlags flags;
  } rows[] = {
      {"0 / 0", &soft::Divide, zero, zero, Extended::DefaultNaN(), kFlagInvalid},
      {"1 / 0", &soft::Divide, one, zero, inf, kFlagZeroDivide},
      {"-1 / 0", &soft::Divide, one.Negated(), zero, inf.Negated(), kFlagZeroDivide},
      {"inf - inf", &soft::Subtract, inf, inf, Extended::DefaultNaN(), kFlagInvalid},
      {"0 * inf", &soft::Multiply, zero, inf, Extended::DefaultNaN(), kFlagInvalid},
      {"inf / inf", &soft::Divide, inf, inf, Extended::DefaultNaN(), kFlagInvalid},
      {"1 + qnan", &soft::Add, one, qnan, qnan, 0},
      {"1 + snan", &soft::Add, one, snan, Bits(0x7FFF, 0xC000000000000001ULL), kFlagInvalid},
      {"qnan / 0", &soft::Divide, qnan, zero, qnan, 0},
      {"denormal * inf", &soft::Multiply, denormal, inf, inf, kFlagDenormal},
      {"1 / inf", &soft::Divide, one, inf, zero, 0},
  };
  for (const auto& row : rows) {
    FpFlags flags = 0;
    const Extended result = row.op(row.a, row.b, flags);
    EXPECT_EQ(HexOf(result), HexOf(row.result)) << row.what;
    EXPECT_EQ(flags, row.flags) << row.what;
  }
}

}  // namespace
}  // namespace payout

// The 80-bit extended arithmetic on the x87 unit itself, with the interface of the software
// model (soft_float.h): each operation loads the working control word, clears the flags, runs
// one instruction on operands loaded from memory, stores the result and ORs in the status
// word's flags. Written as one asm block an operation, so the compiler can neither fold nor
// move a step nor a flag read.
#pragma once

#if !(defined(__x86_64__) || defined(__i386__)) || !(defined(__GNUC__) || defined(__clang__))
#error "the x87 arithmetic needs an x86 processor and GCC-style inline assembly"
#endif

#include <cstdint>

#include "extended/extended.h"
#include "extended/soft_float.h"

namespace payout::x87 {

// The designed control word is 0x1332: 64-bit precision, round to nearest, invalid, zero-divide
// and overflow unmasked. We load it with those three masked too and raise their errors from the
// flags, so precision and rounding are exactly the designed ones: an unmasked trap would fire
// inside any library that touches the unit and arrive as a signal, not an exception. Bit 6 is
// reserved and always reads back as one.
inline constexpr std::uint16_t kDesignedControlWord = 0x1332;
inline constexpr std::uint16_t kControlReservedBit = 0x0040;
inline constexpr std::uint16_t kWorkingControlWord =
    kDesignedControlWord | kErrorFlags | kControlReservedBit;

inline std::uint16_t ControlWord() noexcept {
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
inline void LoadControlWord(std::uint16_t cw) noexcept { asm volatile("fldcw %0" : : "m"(cw)); }
inline std::uint16_t StatusWord() noexcept {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=am"(sw));
  return sw;
}
inline void ClearFlags() noexcept { asm volatile("fnclex"); }
// Initialises the unit (all flags cleared) and loads the working control word.
inline void Initialise() noexcept {
  asm volatile("fninit");
  LoadControlWord(kWorkingControlWord);
}

namespace detail {

// st(0) = a, st(1) = b, then `op`; the result is stored and both registers popped.
#define PAYOUT_X87_BINARY(op)                   \
  Extended r;                                   \
  std::uint16_t sw;                             \
  const std::uint16_t cw = kWorkingControlWord; \
  asm volatile(                                 \
      "fldcw %[cw]\n\t"                         \
      "fnclex\n\t"                              \
      "fldt %[b]\n\t"                           \
      "fldt %[a]\n\t" op                        \
      "\n\t"                                    \
      "fstpt %[r]\n\t"                          \
      "fstp %%st(0)\n\t"                        \
      "fnstsw %[sw]"                            \
      : [r] "=m"(r), [sw] "=a"(sw)              \
      : [a] "m"(a), [b] "m"(b), [cw] "m"(cw)    \
      : "st", "st(1)");                         \
  flags |= sw & kAllFlags;                      \
  return r

}  // namespace detail

inline Extended Add(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  PAYOUT_X87_BINARY("fadd %%st(1), %%st");
}
inline Extended Subtract(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  PAYOUT_X87_BINARY("fsub %%st(1), %%st");
}
inline Extended Multiply(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  PAYOUT_X87_BINARY("fmul %%st(1), %%st");
}
inline Extended Divide(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  PAYOUT_X87_BINARY("fdiv %%st(1), %%st");
}

#undef PAYOUT_X87_BINARY

// One operand loaded by `load`, then `op`, the result stored by `store`.
#define PAYOUT_X87_UNARY(Result, load, op, store)                                            \
  Result r;                                                                                  \
  std::uint16_t sw;                                                                          \
  const std::uint16_t cw = kWorkingControlWord;                                              \
  asm volatile("fldcw %[cw]\n\tfnclex\n\t" load " %[x]\n\t" op store " %[r]\n\tfnstsw %[sw]" \
               : [r] "=m"(r), [sw] "=a"(sw)                                                  \
               : [x] "m"(x), [cw] "m"(cw)                                                    \
               : "st");                                                                      \
  flags |= sw & kAllFlags;                                                                   \
  return r

inline Extended RoundToInteger(const Extended& x, FpFlags& flags) noexcept {
  PAYOUT_X87_UNARY(Extended, "fldt", "frndint\n\t", "fstpt");
}

using soft::Ordering;

inline Ordering Compare(const Extended& a, const Extended& b, FpFlags& flags) noexcept {
  std::uint16_t sw;
  std::uint8_t below, equal, unordered;
  const std::uint16_t cw = kWorkingControlWord;
  asm volatile(
      "fldcw %[cw]\n\tfnclex\n\tfldt %[b]\n\tfldt %[a]\n\t"
      "fucomip %%st(1), %%st\n\tfstp %%st(0)\n\t"
      "setb %[below]\n\tsete %[equal]\n\tsetp %[unordered]\n\tfnstsw %[sw]"
      : [below] "=q"(below), [equal] "=q"(equal), [unordered] "=q"(unordered), [sw] "=a"(sw)
      : [a] "m"(a), [b] "m"(b), [cw] "m"(cw)
      : "st", "st(1)", "cc");
  flags |= sw & kAllFlags;
  if (unordered) return Ordering::kUnordered;
  if (equal) return Ordering::kEqual;
  return below ? Ordering::kLess : Ordering::kGreater;
}

inline Extended FromSingle(float x, FpFlags& flags) noexcept {
  PAYOUT_X87_UNARY(Extended, "flds", "", "fstpt");
}

// An integer, exactly: fild takes it as signed, so 2^64 is added back above 2^63 (exact at
// 64 bits of precision).
inline Extended FromInteger(std::uint64_t n) noexcept {
  Extended r;
  const std::uint16_t cw = kWorkingControlWord;
  static constexpr float kTwoTo64 = 18446744073709551616.0f;
  if (static_cast<std::int64_t>(n) >= 0) {
    asm volatile("fldcw %[cw]\n\tfildll %[n]\n\tfstpt %[r]"
                 : [r] "=m"(r)
                 : [n] "m"(n), [cw] "m"(cw)
                 : "st");
  } else {
    asm volatile("fldcw %[cw]\n\tfildll %[n]\n\tfadds %[k]\n\tfstpt %[r]"
                 : [r] "=m"(r)
                 : [n] "m"(n), [k] "m"(kTwoTo64), [cw] "m"(cw)
                 : "st");
  }
  return r;
}

inline float ToSingle(const Extended& x, FpFlags& flags) noexcept {
  PAYOUT_X87_UNARY(float, "fldt", "", "fstps");
}

#undef PAYOUT_X87_UNARY

}  // namespace payout::x87

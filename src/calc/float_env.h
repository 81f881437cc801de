// The x87 floating-point environment the arithmetic runs under, and the status flags the
// faulting steps are detected from.
//
// The hardware stays masked: an unmasked x87 trap would fire inside any library that touches
// the unit and arrive as SIGFPE, not as an exception. Each checked step clears the flags, runs
// one rounded operation and reads the flags right after it instead.
#pragma once

#include <cstdint>

#include "calc/precision.h"

#if !(defined(__x86_64__) || defined(__i386__)) || !(defined(__GNUC__) || defined(__clang__))
#error "the arithmetic needs the x87 unit and GCC-style inline assembly"
#endif

namespace payout {

// Status and mask bits of the x87 unit.
inline constexpr std::uint16_t kFlagInvalid = 0x0001;
inline constexpr std::uint16_t kFlagDenormal = 0x0002;
inline constexpr std::uint16_t kFlagZeroDivide = 0x0004;
inline constexpr std::uint16_t kFlagOverflow = 0x0008;
inline constexpr std::uint16_t kFlagUnderflow = 0x0010;
inline constexpr std::uint16_t kFlagInexact = 0x0020;
inline constexpr std::uint16_t kAllFlags = 0x003F;
// The faults that are errors; denormal, underflow and inexact pass silently.
inline constexpr std::uint16_t kErrorFlags = kFlagInvalid | kFlagZeroDivide | kFlagOverflow;

// The designed control word is 0x1332: 64-bit precision, round to nearest, invalid, zero-divide
// and overflow unmasked. We load it with those three masked too (0x133F) and raise their errors
// from the flags, so precision and rounding are exactly the designed ones. Bit 6 is reserved
// and always reads back as one.
inline constexpr std::uint16_t kDesignedControlWord = 0x1332;
inline constexpr std::uint16_t kControlReservedBit = 0x0040;
inline constexpr std::uint16_t kWorkingControlWord =
    kDesignedControlWord | kErrorFlags | kControlReservedBit;

// Initialises the unit (all flags cleared) and loads the working control word. Called at
// start-up and after every floating-point error.
void InitFloatEnvironment() noexcept;

namespace x87 {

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

// Clears the flags in a way that the following operations on `value` cannot be moved above.
inline void ClearFlagsBefore(Working& value) noexcept { asm volatile("fnclex" : "+m"(value)); }
inline void ClearFlagsBefore(Working& a, Working& b) noexcept {
  asm volatile("fnclex" : "+m"(a), "+m"(b));
}

// Reads the flags once `result` has been computed.
inline std::uint16_t FlagsAfter(const Working& result) noexcept {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=am"(sw) : "m"(result));
  return sw & kAllFlags;
}

// Rounds to an integer in the current rounding mode (to nearest, ties to even).
inline Working RoundToInteger(Working x) noexcept {
  asm("frndint" : "+t"(x));
  return x;
}

}  // namespace x87

// Resets the unit and raises the error kind of the first error flag in `flags`, if any.
void RaiseOnErrorFlags(std::uint16_t flags);

}  // namespace payout

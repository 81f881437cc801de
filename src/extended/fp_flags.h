// The floating-point exception flags, in the bit positions of the x87 status word.
#pragma once

#include <cstdint>

namespace payout {

// The flags raised by one or more operations, accumulated: each operation ORs in its own.
using FpFlags = std::uint16_t;

inline constexpr FpFlags kFlagInvalid = 0x0001;
inline constexpr FpFlags kFlagDenormal = 0x0002;
inline constexpr FpFlags kFlagZeroDivide = 0x0004;
inline constexpr FpFlags kFlagOverflow = 0x0008;
inline constexpr FpFlags kFlagUnderflow = 0x0010;
inline constexpr FpFlags kFlagInexact = 0x0020;
inline constexpr FpFlags kAllFlags = 0x003F;
// The faults that are errors; denormal, underflow and inexact pass silently.
inline constexpr FpFlags kErrorFlags = kFlagInvalid | kFlagZeroDivide | kFlagOverflow;

}  // namespace payout

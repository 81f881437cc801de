// The x87 80-bit extended format, bit by bit: the one place that knows its layout.
#pragma once

#include <cstdint>
#include <cstring>

#include "calc/precision.h"

namespace payout {

// A Working value as its three fields: a 64-bit significand whose top bit is the explicit
// integer bit, a 15-bit exponent biased by 16383 and a sign. A normal value is
// significand * 2^(biased - 16383 - 63).
//   Extended(1.0L): significand 0x8000000000000000, biased exponent 16383, positive.
class Extended {
 public:
  static constexpr int kExponentBias = 16383;
  static constexpr int kSignificandBits = 64;
  static constexpr int kMaxBiasedExponent = 0x7FFF;  // infinities and NaNs
  static constexpr std::uint16_t kSignBit = 0x8000;
  static constexpr std::uint64_t kIntegerBit = 1ULL << 63;

  explicit Extended(Working value) noexcept {
    std::memcpy(&significand_, &value, sizeof significand_);
    std::memcpy(&sign_exponent_, reinterpret_cast<const char*>(&value) + 8, sizeof sign_exponent_);
  }

  // significand * 2^exponent for a significand with its top bit set; the caller keeps the
  // result within the normal range.
  //   Extended::Compose(0x8000000000000000, -63, false) -> 1.0L.
  static void Compose(std::uint64_t significand, int exponent, bool negative,
                      Working& out) noexcept {
    const auto sign_exponent = static_cast<std::uint16_t>(
        (exponent + kSignificandBits - 1 + kExponentBias) | (negative ? kSignBit : 0));
    auto* bytes = reinterpret_cast<char*>(&out);
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + 8, &sign_exponent, sizeof sign_exponent);
  }

  std::uint64_t Significand() const noexcept { return significand_; }
  int BiasedExponent() const noexcept { return sign_exponent_ & kMaxBiasedExponent; }
  // e with 2^e <= |value| < 2^(e + 1), for a normal value.
  int Exponent() const noexcept { return BiasedExponent() - kExponentBias; }
  bool Negative() const noexcept { return (sign_exponent_ & kSignBit) != 0; }
  bool HasIntegerBit() const noexcept { return (significand_ & kIntegerBit) != 0; }

 private:
  std::uint64_t significand_;
  std::uint16_t sign_exponent_;
};

}  // namespace payout

// Texts joined at compile time, so that a usage text can quote a constant of the rules
// instead of a copy of it that may drift.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace payout::cli {

//   static constexpr std::string_view kA = "default ", kB = "0.895";
//   JoinedText<kA, kB>::kText -> "default 0.895".
template <const std::string_view&... Parts>
struct JoinedText {
  static constexpr auto kStorage = [] {
    std::array<char, (Parts.size() + ... + 0) + 1> text{};
    std::size_t at = 0;
    for (const std::string_view part : {Parts...}) {
      for (const char c : part) text[at++] = c;
    }
    return text;
  }();
  static constexpr std::string_view kText{kStorage.data(), kStorage.size() - 1};
};

}  // namespace payout::cli

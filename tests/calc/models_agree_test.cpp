// The software model and the x87 unit on whole texts and commands: the core built with each
// arithmetic (models_probe.h) must give the same bytes and the same errors for any box text.
// PAYOUT_MODEL_TEXTS sets the number of random texts (default 1,000,000).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "models_probe.h"

namespace {

std::uint64_t TextCount() {
  const char* text = std::getenv("PAYOUT_MODEL_TEXTS");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 1'000'000;
}

// Box texts of every kind a user or a script may type: odds, long mantissas, exponents near the
// ends of the range, and junk.
class BoxTexts {
 public:
  explicit BoxTexts(std::uint64_t seed) : random_(seed) {}

  std::string Next(char separator) {
    std::string text;
    switch (random_() % 6) {
      case 0:  // odds as bookmakers write them
        text = Digits(1 + random_() % 3) + separator + Digits(random_() % 4);
        break;
      case 1:  // long mantissas: every digit past the 19th rounds
        text = Digits(random_() % 30) + separator + Digits(random_() % 40);
        break;
      case 2:  // exponents, far out in both directions
        text = Digits(1 + random_() % 20) + separator + Digits(random_() % 5) +
               "eE"[random_() % 2] + "+- "[random_() % 3] + std::to_string(random_() % 5200);
        if (text.back() == ' ') text.pop_back();
        break;
      case 3:  // tiny and huge plain decimals
        text = "0" + std::string(1, separator) + std::string(random_() % 60, '0') +
               Digits(1 + random_() % 25);
        break;
      case 4: {  // junk from the characters that matter
        static const char kAlphabet[] = "0123456789.,eE+- \t9";
        const std::size_t n = random_() % 12;
        for (std::size_t i = 0; i < n; ++i) text += kAlphabet[random_() % (sizeof kAlphabet - 1)];
        break;
      }
      default:  // any bytes
        for (std::size_t i = random_() % 8; i > 0; --i) text += static_cast<char>(random_());
        break;
    }
    if (random_() % 8 == 0) text = "-" + text;
    if (random_() % 16 == 0) text = " " + text + " ";
    return text;
  }

 private:
  std::string Digits(std::uint64_t n) {
    std::string out;
    for (std::uint64_t i = 0; i < n; ++i) out += static_cast<char>('0' + random_() % 10);
    return out;
  }
  std::mt19937_64 random_;
};

TEST(ModelsAgree, TheTwoCopiesUseTheTwoArithmetics) {
  EXPECT_NE(std::string(payout::probe::Arithmetic()), payout_other::probe::Arithmetic());
}

TEST(ModelsAgree, OnRandomBoxTextsAndMatches) {
  BoxTexts texts(20261217);
  std::mt19937_64 random(7);
  unsigned mismatches = 0;
  const auto check = [&](const std::string& what, const std::string& a, const std::string& b) {
    if (a != b && ++mismatches <= 10) {
      ADD_FAILURE() << what << "\n  " << payout::probe::Arithmetic() << ": " << a << "\n  "
                    << payout_other::probe::Arithmetic() << ": " << b;
    }
  };
  const std::uint64_t count = TextCount();
  for (std::uint64_t i = 0; i < count; i += 4) {
    const char separator = random() % 3 == 0 ? ',' : '.';
    std::string t[4];
    for (std::string& text : t) {
      text = texts.Next(separator);
      check("'" + text + "'", payout::probe::TraceText(text, separator),
            payout_other::probe::TraceText(text, separator));
    }
    // The fourth text serves as the target, which the window starts as 0.895.
    const std::string target = random() % 2 ? t[3] : std::string("0") + separator + "895";
    check("match " + t[0] + " " + t[1] + " " + t[2] + " " + target,
          payout::probe::TraceMatch(t[0], t[1], t[2], target, separator),
          payout_other::probe::TraceMatch(t[0], t[1], t[2], target, separator));
    const std::uint64_t significand = random();
    const auto sign_exponent = static_cast<unsigned>(random() & 0xFFFF);
    check("format " + std::to_string(significand) + " " + std::to_string(sign_exponent),
          payout::probe::TraceFormat(significand, sign_exponent, separator),
          payout_other::probe::TraceFormat(significand, sign_exponent, separator));
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace

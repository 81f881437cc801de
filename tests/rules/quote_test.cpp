// The batch's road of a quote against the window's road through the boxes, and the rate taken
// from its written digits against the rate read again from its text.
#include "rules/quote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "calc/payout.h"
#include "errors/errors.h"
#include "numtext/text_to_number.h"

namespace payout {
namespace {

// What a road left: the outcome or the error, and Edit4, Edit6..Edit8.
struct Result {
  std::string outcome;
  std::string cells;
  bool operator==(const Result&) const = default;
};

template <class Road>
Result Run(Road road) {
  Result r;
  try {
    const ComputeOutcome refused = road(r.cells);
    r.outcome = refused ? std::string(BoxName(*refused)) : "done";
  } catch (const Exception& e) {
    r.outcome = std::string(e.ClassName()) + ": " + e.Message();
  }
  return r;
}

Result ThroughBoxes(const QuoteTexts& t, NumberFormat format) {
  const NumberFormat before = CurrentNumberFormat();
  SetNumberFormat(format);
  TextBoxSet boxes;
  Result r = Run([&](std::string& cells) {
    boxes.Write(Box::kEdit1, t.win);
    boxes.Write(Box::kEdit2, t.draw);
    boxes.Write(Box::kEdit3, t.loss);
    boxes.Write(Box::kEdit5, t.target);
    ComputeOutcome refused;
    try {
      refused = RunCompute(boxes);
      if (!refused) RunConvert(boxes);
    } catch (...) {
      for (Box b : {Box::kEdit4, Box::kEdit6, Box::kEdit7, Box::kEdit8})
        cells += boxes.Text(b) + "|";
      throw;
    }
    for (Box b : {Box::kEdit4, Box::kEdit6, Box::kEdit7, Box::kEdit8}) cells += boxes.Text(b) + "|";
    return refused;
  });
  SetNumberFormat(before);
  return r;
}

// The cells with '|' between them and after the last, as ThroughBoxes joins the boxes.
Result ThroughQuote(const QuoteTexts& t, NumberFormat format) {
  return Run([&](std::string& cells) {
    char room[QuoteCellWriter::kQuoteCellsRoom];
    QuoteCellWriter writer(room, '|');
    const auto join = [&] {
      const char* const end = writer.Finish();
      cells.assign(room, static_cast<std::size_t>(end - room));
      cells += '|';
    };
    ComputeOutcome refused;
    try {
      refused = WriteQuote(t, format, writer);
    } catch (...) {
      join();
      throw;
    }
    join();
    return refused;
  });
}

// Every outcome of the two commands: refusals, each error kind at each step, the rate written
// before a failed convert, the zero rate, the general form, both separators.
TEST(WriteQuote, AsTheCommandsOverTheBoxes) {
  const char* odds[] = {"2.10",
                        "3.20",
                        "3.40",
                        "1.01",
                        "1000",
                        "0",
                        "0.",
                        "00",
                        ".5",
                        "abc",
                        "",
                        " 2",
                        "2.5 ",
                        "1E3",
                        "1e39",
                        "1e-50",
                        "1e-30",
                        "+2",
                        "-2",
                        "2,5",
                        "3.4028235e38",
                        "123456789012345678901",
                        "9"};
  const char* targets[] = {"0.895", "0", "", "x", "1e39", "0.0", "1e30", "0,9", "-0.9"};
  std::mt19937_64 random(17);
  for (const NumberFormat format : {NumberFormat{'.'}, NumberFormat{','}}) {
    for (int i = 0; i < 40000; ++i) {
      QuoteTexts t{odds[random() % std::size(odds)], odds[random() % std::size(odds)],
                   odds[random() % std::size(odds)], targets[random() % std::size(targets)]};
      // Half of them with the target's value read beforehand, where it is a number.
      Odds target;
      if (i % 2 == 0) {
        try {
          target = NarrowToOdds(TextToNumber(t.target, format));
          t.target_value = &target;
        } catch (const Exception&) {
        }
      }
      ASSERT_EQ(ThroughQuote(t, format), ThroughBoxes(t, format))
          << t.win << " " << t.draw << " " << t.loss << " " << t.target << " with '"
          << format.decimal_separator << "'";
    }
  }
  const QuoteTexts example{"2.10", "3.20", "3.40", "0.895"};
  EXPECT_EQ(ThroughQuote(example, {'.'}).cells, "0.9235|2.035|3.101|3.295|");
}

// Random odds of every size, in both roads.
TEST(WriteQuote, AsTheCommandsOnRandomOdds) {
  std::mt19937_64 random(29);
  const auto number = [&] {
    const int digits = 1 + static_cast<int>(random() % 12);
    std::string text;
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    const int point = static_cast<int>(random() % (digits + 1));
    if (point < digits) text.insert(text.begin() + point, '.');
    if (random() % 8 == 0) text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
    return text;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::string w = number(), d = number(), l = number(), t = number();
    const QuoteTexts texts{w, d, l, t};
    ASSERT_EQ(ThroughQuote(texts, {'.'}), ThroughBoxes(texts, {'.'}))
        << w << " " << d << " " << l << " " << t;
  }
}

// The convert command's rate, from the digits of the rate just written, is the rate read again
// from the shown text: over the rates of millions of markets, the general form's, and the
// single values on both sides of every rounding edge of the four decimals up to 3.
TEST(ShownFixedValue, IsTheShownTextReadAgain) {
  std::mt19937_64 random(41);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto check = [](Odds rate) {
    for (const NumberFormat format : {NumberFormat{'.'}, NumberFormat{','}}) {
      char room[kMaxFixedText];
      ShownDigits shown;
      const std::string text(room, WriteFixed(room, Widen(rate), kRatePattern, format, shown));
      const Odds read = NarrowToOdds(TextToNumber(text, format));
      const Odds taken = NarrowToOdds(ShownFixedValue(text, shown, kRatePattern, format));
      if (single::BitsOf(taken) != single::BitsOf(read)) return text;
    }
    return std::string();
  };
  for (int i = 0; i < 3000000; ++i) {
    // Odds from 1 to about 10^12, so that the rates cover every length of text.
    const auto odds = [&] {
      return NarrowToOdds(Widen(1.0f + unit(random) * std::pow(10.0f, unit(random) * 12.0f)));
    };
    const Odds rate = i % 16 == 0 ? std::ldexp(unit(random), static_cast<int>(random() % 250) - 125)
                                  : PayoutRate(odds(), odds(), odds());
    ASSERT_EQ(check(rate), "");
  }
  for (int k = 0; k < 30000; ++k) {
    const float edge = (static_cast<float>(k) + 0.5f) / 10000.0f;
    float below = edge, above = edge;
    for (int step = 0; step < 3; ++step) {
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, 4.0f);
      ASSERT_EQ(check(below), "");
      ASSERT_EQ(check(above), "");
    }
    ASSERT_EQ(check(edge), "");
  }
}

}  // namespace
}  // namespace payout

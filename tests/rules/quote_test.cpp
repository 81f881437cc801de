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

Result ThroughQuote(const QuoteTexts& t, NumberFormat format, QuoteCells& c) {
  const auto join = [&](std::string& cells) {
    cells = c.rate + "|" + c.win + "|" + c.draw + "|" + c.loss + "|";
  };
  return Run([&](std::string& cells) {
    ComputeOutcome refused;
    try {
      refused = QuoteRecord(t, format, c);
    } catch (...) {
      join(cells);
      throw;
    }
    join(cells);
    return refused;
  });
}

// Every outcome of the two commands: refusals, each error kind at each step, the rate written
// before a failed convert, the zero rate, the general form, both separators.
TEST(QuoteRecord, AsTheCommandsOverTheBoxes) {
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
  QuoteCells cells;
  std::mt19937_64 random(17);
  for (const NumberFormat format : {NumberFormat{'.'}, NumberFormat{','}}) {
    for (int i = 0; i < 40000; ++i) {
      const QuoteTexts t{odds[random() % std::size(odds)], odds[random() % std::size(odds)],
                         odds[random() % std::size(odds)], targets[random() % std::size(targets)]};
      ASSERT_EQ(ThroughQuote(t, format, cells), ThroughBoxes(t, format))
          << t.win << " " << t.draw << " " << t.loss << " " << t.target << " with '"
          << format.decimal_separator << "'";
    }
  }
  const QuoteTexts example{"2.10", "3.20", "3.40", "0.895"};
  EXPECT_EQ(ThroughQuote(example, {'.'}, cells).cells, "0.9235|2.035|3.101|3.295|");
}

// Random odds of every size, in both roads.
TEST(QuoteRecord, AsTheCommandsOnRandomOdds) {
  std::mt19937_64 random(29);
  QuoteCells cells;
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
    ASSERT_EQ(ThroughQuote(texts, {'.'}, cells), ThroughBoxes(texts, {'.'}))
        << w << " " << d << " " << l << " " << t;
  }
}

// The convert command's rate, from the digits of the rate just written, is the rate read again
// from the shown text, over the rates of millions of markets and the general form's.
TEST(WrittenFixedValue, IsTheShownTextReadAgain) {
  std::mt19937_64 random(41);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::string text;
  for (int i = 0; i < 3000000; ++i) {
    // Odds from 1 to about 10^k, k up to 40, so that the rates cover every length of text.
    const auto odds = [&] {
      return NarrowToOdds(Widen(1.0f + unit(random) * std::pow(10.0f, unit(random) * 12.0f)));
    };
    const Odds rate = i % 16 == 0 ? std::ldexp(unit(random), static_cast<int>(random() % 250) - 125)
                                  : PayoutRate(odds(), odds(), odds());
    for (const NumberFormat format : {NumberFormat{'.'}, NumberFormat{','}}) {
      text.clear();
      AppendFixed(text, Widen(rate), kRatePattern, format);
      const Odds read = NarrowToOdds(TextToNumber(text, format));
      const Odds taken = NarrowToOdds(WrittenFixedValue(text, kRatePattern, format));
      ASSERT_EQ(single::BitsOf(taken), single::BitsOf(read)) << text;
    }
  }
}

}  // namespace
}  // namespace payout

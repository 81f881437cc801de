/*
 * Times whole matches: each triple of texts goes into a freshly reset box set, which is computed
 * then converted, and the length of the eighth box's text feeds the returned digest.
 */
#include "match_probe.h"

#include "rules/commands.h"

namespace payout::bench {

std::size_t RunMatches(const std::vector<std::string>& texts, std::size_t rounds) {
  TextBoxSet boxes;
  std::size_t digest = 0;
  for (std::size_t round = 0; round < rounds; ++round) {
    // A trailing one or two texts make no match and are skipped.
    for (std::size_t i = 0; i + 3 <= texts.size(); i += 3) {
      boxes.Reset();
      boxes.Write(Box::kEdit1, texts[i]);
      boxes.Write(Box::kEdit2, texts[i + 1]);
      boxes.Write(Box::kEdit3, texts[i + 2]);
      RunCompute(boxes);
      RunConvert(boxes);
      digest += boxes.Text(Box::kEdit8).size();
    }
  }
  return digest;
}

}  // namespace payout::bench

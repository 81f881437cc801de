// Writes N deterministic batch records: realistic three-way odds, every other record with a
// target rate; or, with "markets", N three-way markets for market-batch, each with a margin
// from 2% to 15%. The same arguments always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A fixed 64-bit LCG: reproducible everywhere, no library state.
std::uint64_t g_state = 0x9E3779B97F4A7C15ULL;

std::uint32_t Next() {
  g_state = g_state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<std::uint32_t>(g_state >> 33);
}

// Odds from 1.01 to 15.00 in hundredths, as bookmakers show them.
int OddsHundredths() { return 101 + static_cast<int>(Next() % 1400); }

}  // namespace

// Odds of three outcomes with random weights, marked up by the margin; no odds below 1.05.
void WriteMarket() {
  for (;;) {
    const double w[3] = {1.0 + Next() % 1000, 1.0 + Next() % 1000, 1.0 + Next() % 1000};
    const double markup = 1.02 + (Next() % 1301) / 10000.0;
    const double total = w[0] + w[1] + w[2];
    double implied[3];
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok = ok && (implied[i] = w[i] / total * markup) < 0.95;
    if (!ok) continue;
    std::printf("%.2f,%.2f,%.2f\n", 1.0 / implied[0], 1.0 / implied[1], 1.0 / implied[2]);
    return;
  }
}

int main(int argc, char** argv) {
  const bool markets = argc == 3 && std::strcmp(argv[2], "markets") == 0;
  if (argc != 2 && !markets) {
    std::fprintf(stderr, "usage: gen_records N [markets]\n");
    return 2;
  }
  const long long count = std::atoll(argv[1]);
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  if (markets) {
    for (long long i = 0; i < count; ++i) WriteMarket();
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::fputs("win,draw,loss,target\n", stdout);
  for (long long i = 0; i < count; ++i) {
    const int w = OddsHundredths(), d = OddsHundredths(), l = OddsHundredths();
    std::printf("%d.%02d,%d.%02d,%d.%02d", w / 100, w % 100, d / 100, d % 100, l / 100, l % 100);
    if (i % 2 == 0) {
      std::printf(",0.%03d\n", 850 + static_cast<int>(Next() % 100));
    } else {
      std::fputs("\n", stdout);
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

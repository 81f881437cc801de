// Writes N deterministic batch records: realistic three-way odds, every other record with a
// target rate. The same N always gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_records N\n");
    return 2;
  }
  const long long count = std::atoll(argv[1]);
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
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

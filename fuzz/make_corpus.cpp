// Writes the seed corpus of the fuzz targets: the number texts, values and box texts of the
// tables the behaviour is fixed by. Run once when the tables change; the output is kept.
//   make_corpus fuzz/corpus
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Numbers the seeds within one directory; it is set back to zero before each new directory so that
// every target's seeds start at seed-000.
int g_count = 0;

// Names each file /seed-NNN in the given directory and advances the count even when the file
// cannot be opened, so a failed seed leaves a gap and the rest are still written.
void Write(const std::string& dir, const std::string& bytes) {
  char name[32];
  std::snprintf(name, sizeof name, "/seed-%03d", g_count++);
  std::FILE* f = std::fopen((dir + name).c_str(), "wb");
  if (f == nullptr) {
    std::perror((dir + name).c_str());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Takes the first 10 bytes of the long double: on x86, where it is the 80-bit extended type, these
// are the 8 significand bytes and then the 2 sign-and-exponent bytes, the order the format fuzzer
// reads. A trailing 0x01 has its low bit set, so that fuzzer chooses ','.
std::string Bytes(long double v, bool comma) {
  std::string bytes(10, '\0');
  std::memcpy(bytes.data(), &v, 10);
  if (comma) bytes += '\x01';
  return bytes;
}

// Builds the same 10-byte layout from its parts, for the patterns no long double literal gives.
std::string Pattern(unsigned short exponent_and_sign, unsigned long long significand) {
  std::string bytes(10, '\0');
  std::memcpy(bytes.data(), &significand, 8);
  std::memcpy(bytes.data() + 8, &exponent_and_sign, 2);
  return bytes;
}

// The selector byte (separator) then the eight box texts, split at zero bytes.
std::string Boxes(char selector, const std::vector<std::string>& texts) {
  // Zero bytes go only between texts, so a set of fewer than eight texts leaves the later boxes at
  // their initial texts.
  std::string bytes(1, selector);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) bytes += '\0';
    bytes += texts[i];
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string texts = root + "/text_to_number_fuzz";
  const std::string values = root + "/format_fixed_fuzz";
  const std::string commands = root + "/commands_fuzz";
  const std::string csvs = root + "/csv_fuzz";
  // The result of mkdir is ignored, so an existing directory is kept; fopen with "wb" truncates,
  // so a rerun overwrites seeds of the same number.
  for (const std::string& dir : {root, texts, values, commands, csvs}) mkdir(dir.c_str(), 0755);

  for (const char* t : {"0.895",
                        " 2.5  ",
                        "2.",
                        ".5",
                        ".",
                        "-.",
                        "+7",
                        "1e3",
                        "1E+3",
                        "1e",
                        "1e+",
                        "1E-",
                        "1e0500",
                        "1e600",
                        "1e-4999",
                        "",
                        " ",
                        "+",
                        "-",
                        "- 5",
                        "e5",
                        "1,5",
                        "1.5.3",
                        "1 000",
                        "\t1",
                        "1e5000",
                        "1e4999",
                        "abc",
                        "2,5",
                        "0.9235",
                        "2.10",
                        "3.20",
                        "3.40",
                        "12345678901234567890123",
                        "0.0000000000000000000000000001",
                        "1e-5000",
                        "1e39"}) {
    // Each C string becomes one file of its bytes; "" gives an empty file.
    Write(texts, t);
  }

  g_count = 0;
  // The f suffix seeds the float value widened to long double, not the decimal text itself:
  // 0.12345f is the float nearest 0.12345.
  const long double seeds[] = {0.12345f,
                               1.0625L,
                               -1.0625L,
                               1.0005f,
                               0.99995L,
                               12.5L,
                               100.0L,
                               0.0L,
                               -0.0L,
                               -0.00004L,
                               -0.00005L,
                               -0.0005L,
                               123456789012345.678L,
                               1e18L,
                               1.5e20L,
                               -1.5e20L,
                               123456789012345678901.0L,
                               0.923524677753448486328125L,
                               2.0351920646242161L,
                               1e200L};
  // With no 11th byte the format fuzzer uses '.'; the next line repeats 12.5 with ','.
  for (const long double v : seeds) Write(values, Bytes(v, false));
  Write(values, Bytes(12.5L, true));
  Write(values, Pattern(0x7FFF, 0x8000000000000000ULL));  // infinity
  Write(values, Pattern(0xFFFF, 0xC000000000000000ULL));  // a quiet NaN
  Write(values, Pattern(0x0000, 0x0000000000000001ULL));  // the smallest denormal
  Write(values, Pattern(0x3FFF, 0x4000000000000000ULL));  // an unnormal
  Write(values, Pattern(0x7FFE, 0xFFFFFFFFFFFFFFFFULL));  // the largest finite value

  g_count = 0;
  const std::vector<std::vector<std::string>> sets = {
      {"2.10", "3.20", "3.40", "", "0.895"},
      {"1.80", "3.50", "3.40", "0.8808", "0.895"},
      {"0", "abc", "x"},
      {"0.", "3", "4"},
      {"00", "3", "4"},
      {".5", "3", "4"},
      {"abc", "3", "4"},
      {"1e39", "3", "4"},
      {"1e-50", "3", "4"},
      {"1.60", "3.15", "3.80"},
      {"1.35", "2", "3", "0.9000", "0.895"},
      {"2", "3", "4", "0.0000", "0.895"},
      {"0", "3", "4", "0.0000", "0.895"},
      {"2", "3", "4", "0.9", "0"},
      {"2", "3", "4", "0.9", ""},
      {"", "", "", "", "0.895", "1", "2", "3"},
  };
  // Sets with fewer than eight texts rely on the initial texts of the boxes left out.
  for (const auto& set : sets) Write(commands, Boxes('.', set));
  Write(commands, Boxes(',', {"2,10", "3,20", "3,40", "", "0,895"}));
  Write(commands, Boxes(',', {"2,10", "3,20", "3,40", "", "0.895"}));

  // The first byte picks the read size, the second the delimiter (0: ",", 1: ";").
  g_count = 0;
  using namespace std::string_literals;
  // The CSV fuzzer's buffer is 2 plus the first byte modulo 16: 0x05 gives 7 bytes, 0x02 gives 4
  // and 0x00 gives 2.
  for (const std::string& csv :
       {"\x05\x00"s + "win,draw,loss\r\n2.10,3.20,3.40\n\"1,5\",2,3,0.9\n",
        "\x00\x01"s + "\"a\"\"b\";\"c\r\nd\";\r\n\n\r\n;;\n", "\x03\x00"s + "\"unterminated\n1,2\n",
        "\x07\x00"s + "ab\"c,1\n", "\x02\x00"s + "\"2\"x,3\r\r\n"}) {
    Write(csvs, csv);
  }
  return 0;
}

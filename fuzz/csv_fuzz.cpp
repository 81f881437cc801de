// The batch commands' CSV reader over any bytes, read through buffers of 2 to 17 bytes (3 at
// least, the reader's own floor) so that every record is cut at every place: the same records,
// status and line as with the large buffer, and as from one block held in memory; and what the
// writer makes of those records reads back as the same records. A small record limit makes the
// refusal of long records reachable.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "fuzz_support.h"

namespace {

using payout::cli::CsvReader;
using payout::fuzz::Check;

constexpr std::size_t kKept = 64;
constexpr std::size_t kMaxRecord = 1024;
// Writing can double every quote and add two around each written field: the written text is
// read back with room for that, so that a record the input limit took is not refused on its way
// back.
constexpr std::size_t kMaxWrittenRecord = 2 * kMaxRecord + 2 * kKept + 2;
// Larger than any input the fuzzer makes (-max_len is 4096 by default), so it reads all at once.
constexpr std::size_t kLarge = 1 << 16;

struct Parsed {
  std::vector<std::vector<std::string>> records;
  CsvReader::Status status = CsvReader::Status::kEnd;
  long line = 0;
  bool operator==(const Parsed&) const = default;
};

int FileWith(std::string_view bytes) {
  const int fd = memfd_create("csv", 0);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

Parsed Parse(std::string_view bytes, char delimiter, std::size_t buffer_size,
             std::size_t max_record = kMaxRecord) {
  const int fd = FileWith(bytes);
  CsvReader reader(fd, delimiter, kKept, nullptr, buffer_size, max_record);
  Parsed parsed;
  while ((parsed.status = reader.Next()) == CsvReader::Status::kRecord) {
    const auto fields = reader.Fields();
    Check(reader.FieldCount() == fields.size() || reader.FieldCount() > kKept,
          "every field up to the kept ones is stored", bytes);
    parsed.records.emplace_back(fields.begin(), fields.end());
  }
  parsed.line = reader.Line();
  close(fd);
  return parsed;
}

// The same bytes as one block held in memory, as the batch commands' workers read them: the
// unquoted fields are views of the block itself.
Parsed ParseBlock(std::string_view bytes, char delimiter) {
  CsvReader reader(delimiter, kKept, kMaxRecord);
  reader.Reset(bytes, 1, true);
  Parsed parsed;
  while ((parsed.status = reader.Next()) == CsvReader::Status::kRecord) {
    const auto fields = reader.Fields();
    parsed.records.emplace_back(fields.begin(), fields.end());
    // A record read in one pass is its plain fields as they stand, to be written out again so.
    if (const std::string_view in_place = reader.InPlaceText(); in_place.data() != nullptr) {
      std::string joined;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        Check(payout::cli::IsPlainField(fields[i], delimiter), "a field read in place is plain",
              bytes);
        if (i > 0) joined += delimiter;
        joined += fields[i];
      }
      Check(reader.FieldCount() > kKept || joined == in_place,
            "a record read in place is its fields joined", bytes);
    }
  }
  parsed.line = reader.Line();
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t small = 2 + data[0] % 16;
  // Any delimiter the batch commands take with the decimal point.
  const char delimiter = static_cast<char>(data[1]);
  if (payout::cli::DelimiterProblem(delimiter, '.')) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const Parsed whole = Parse(bytes, delimiter, kLarge);
  Check(Parse(bytes, delimiter, small) == whole, "small reads give the same records", bytes);
  Check(ParseBlock(bytes, delimiter) == whole, "a block in memory gives the same records", bytes);

  // A record of one empty field is written as an empty line, which reading skips.
  std::vector<std::vector<std::string>> written;
  const int out_fd = memfd_create("csv-out", 0);
  if (out_fd < 0) std::abort();
  {
    payout::cli::Output output(out_fd, small);
    payout::cli::CsvWriter writer(output, delimiter, small);
    for (const auto& record : whole.records) {
      if (record.size() == 1 && record[0].empty()) continue;
      if (record.size() >= kKept) continue;
      for (const std::string& field : record) writer.Field(field);
      writer.EndRecord();
      written.push_back(record);
    }
    Check(writer.Flush(), "writing to memory works", bytes);
  }
  std::string text(static_cast<std::size_t>(lseek(out_fd, 0, SEEK_END)), '\0');
  if (pread(out_fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  close(out_fd);
  const Parsed again = Parse(text, delimiter, small, kMaxWrittenRecord);
  Check(again.status == CsvReader::Status::kEnd, "written records are well formed", text);
  Check(again.records == written, "written records read back the same", text);
  return 0;
}

// A small streaming CSV reader for market-batch: RFC 4180 quoting (doubled quotes inside a
// quoted field), records ended by LF or CRLF, one record in memory at a time.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace payout::cli {

class MarketCsvReader {
 public:
  enum class Status { kRecord, kEnd, kMalformed, kReadError };

  // A record longer than this is refused, so that memory stays bounded whatever the input.
  static constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

  MarketCsvReader(std::FILE* in, char delimiter) : in_(in), delimiter_(delimiter) {}

  // Reads the next record; blank lines are skipped.
  Status Next();

  std::span<const std::string> Fields() const noexcept { return {fields_.data(), used_}; }
  // The line the record (or the fault) began on, 1-based; and the record's number, 1-based.
  long Line() const noexcept { return record_line_; }
  long Record() const noexcept { return record_; }
  const std::string& Problem() const noexcept { return problem_; }

 private:
  Status Fail(std::string problem);

  std::FILE* in_;
  char delimiter_;
  std::vector<std::string> fields_;
  std::size_t used_ = 0;  // fields of the current record; the vector's strings are reused
  long line_ = 1;
  long record_line_ = 0;
  long record_ = 0;
  std::string problem_;
};

}  // namespace payout::cli

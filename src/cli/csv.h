// Streaming CSV (RFC 4180): quoted fields with doubled quotes, records ended by LF or CRLF.
//
// Both sides keep one large buffer each and reuse it, so memory stays the same however long
// the input is, and a steady stream of records allocates nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace payout::cli {

inline constexpr std::size_t kCsvBufferSize = std::size_t{1} << 20;

// Reads records from a file descriptor. Empty lines are skipped; a CR inside an unquoted
// field that is not followed by LF is data. Only the first `kept_fields` fields of a record
// are stored; the others are counted.
//   "a,\"b,\"\"c\"\"\"\r\n" -> {"a", "b,\"c\""}.
class CsvReader {
 public:
  enum class Status { kRecord, kEnd, kMalformed, kReadError };

  // `before_read` runs before each read of the descriptor, which may block: a caller writing
  // output flushes it there, so records come out as they arrive through a pipe.
  CsvReader(int fd, char delimiter, std::size_t kept_fields, std::function<void()> before_read,
            std::size_t buffer_size = kCsvBufferSize);

  Status Next();

  // The stored fields of the record just read, and how many fields it had.
  std::span<const std::string> Fields() const noexcept {
    return {fields_.data(), count_ < fields_.size() ? count_ : fields_.size()};
  }
  std::size_t FieldCount() const noexcept { return count_; }
  // The line the record began on (1-based); after kMalformed, the line of the fault.
  long Line() const noexcept { return record_line_; }
  // After kMalformed or kReadError: what went wrong.
  const std::string& Problem() const noexcept { return problem_; }

 private:
  // The next byte without taking it, or -1 at the end of input (or after a read error).
  int Peek();
  bool Refill();
  std::string* FieldBuffer();
  bool ReadQuoted(std::string* field);
  void ReadUnquoted(std::string* field);
  bool Fail(std::string problem, long line);

  int fd_;
  char delimiter_;
  std::function<void()> before_read_;
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool read_error_ = false;
  long line_ = 1;
  long record_line_ = 1;
  std::vector<std::string> fields_;
  std::size_t count_ = 0;
  std::string problem_;
};

// Writes records into a buffer that goes to `out` whenever it fills, and on Flush().
// A field holding the delimiter, a quote, CR or LF is quoted, its quotes doubled; records end
// with LF.
class CsvWriter {
 public:
  CsvWriter(std::FILE* out, char delimiter, std::size_t buffer_size = kCsvBufferSize);

  void Field(std::string_view text);
  void EndRecord();
  // False once any write failed.
  bool Flush();

 private:
  std::FILE* out_;
  char delimiter_;
  bool first_in_record_ = true;
  bool failed_ = false;
  std::size_t buffer_size_;
  std::string buffer_;
};

}  // namespace payout::cli

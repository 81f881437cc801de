// The one CSV dialect of the batch commands, and a streaming reader and writer for it.
//
// RFC 4180 quoting: quoted fields with doubled quotes; records end with LF or CRLF (a CR not
// followed by LF is data); empty lines are skipped; a UTF-8 byte-order mark at the start of
// the input is skipped. A record longer than kMaxRecordBytes (its line end not counted) is
// refused, so memory stays the same however long the input is, and a steady stream of records
// allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"

namespace payout::cli {

inline constexpr std::size_t kCsvBufferSize = std::size_t{1} << 20;
inline constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

// The spreadsheet convention: a decimal comma moves the field delimiter to ";".
char DefaultDelimiter(char decimal_separator) noexcept;
// Why a delimiter cannot be used with a decimal separator (a quote, CR, LF, a byte above
// ASCII, or the separator itself), or nothing when it can.
std::optional<std::string> DelimiterProblem(char delimiter, char decimal_separator);

// Whether a field holds none of the bytes that make it quoted (the delimiter, the quote, CR, LF):
// the writer then writes it as it stands.
bool IsPlainField(std::string_view text, char delimiter) noexcept;

// Reads records from a file descriptor. Only the first `kept_fields` fields of a record are
// stored; the others are counted.
//   "a,\"b,\"\"c\"\"\"\r\n" -> {"a", "b,\"c\""}.
class CsvReader {
 public:
  enum class Status { kRecord, kEnd, kMalformed, kReadError };

  // `before_read` runs before each read of the descriptor, which may block: a caller writing
  // output flushes it there, so records come out as they arrive through a pipe.
  CsvReader(int fd, char delimiter, std::size_t kept_fields, std::function<void()> before_read,
            std::size_t buffer_size = kCsvBufferSize,
            std::size_t max_record_bytes = kMaxRecordBytes);
  // Reads nothing until Reset() gives it a block of input held in memory.
  CsvReader(char delimiter, std::size_t kept_fields,
            std::size_t max_record_bytes = kMaxRecordBytes);

  // Reads `block`, a piece of a longer input that starts at a record boundary on line
  // `first_line`; `at_input_start` when it is the input's first, where a byte-order mark is
  // skipped. The block's end is the input's end, or a read that failed with `read_error`, so
  // a reader over the pieces in turn gives what one reader over the whole input would give.
  void Reset(std::string_view block, long first_line, bool at_input_start,
             const std::string* read_error = nullptr);

  Status Next();

  // The stored fields of the record just read, and how many fields it had. Over a block given
  // to Reset() the fields of a record of plain fields (InPlaceText) are views of the block
  // itself, read in place; those of other records, and every field read from a descriptor, are
  // views of the reader's own copy. The views hold until the next call of Next() or Reset().
  std::span<const std::string_view> Fields() const noexcept {
    return {views_.data(), count_ < views_.size() ? count_ : views_.size()};
  }
  std::size_t FieldCount() const noexcept { return count_; }
  // The record as it stands in a block given to Reset(), its line end left out, where it was read
  // in one pass: its fields joined by the delimiter, none quoted or holding a CR, so each one
  // plain. A null view for other records (which may be plain as well).
  std::string_view InPlaceText() const noexcept { return in_place_; }
  // The line the record began on (1-based); after kMalformed, the line of the fault.
  long Line() const noexcept { return record_line_; }
  // After kMalformed or kReadError: what went wrong.
  const std::string& Problem() const noexcept { return problem_; }
  // After kMalformed or kReadError, the message for the input named `path`:
  // "line 3: unterminated quoted field", "cannot read -: Is a directory".
  std::string Describe(std::string_view path) const;

 private:
  // The next byte without taking it, or -1 at the end of input (or after a read error).
  int Peek();
  bool Refill();
  // The room of the next stored field, or null past the stored ones.
  std::string* FieldBuffer() {
    if (count_ >= kept_fields_) return nullptr;
    if (count_ == fields_.size()) AddFieldBuffer();
    std::string* field = &fields_[count_];
    field->clear();
    views_[count_] = std::string_view();
    return field;
  }
  void AddFieldBuffer();
  Status Record();
  bool ReadInPlace();
  bool Take(std::string* field, std::size_t start);
  bool WithinLimit() { return taken_ + pos_ - record_start_ <= max_record_bytes_ || TooLong(); }
  bool TooLong();
  bool ReadQuoted(std::string* field);
  bool ReadUnquoted(std::string* field);
  bool Fail(std::string problem, long line);
  void SkipByteOrderMark();

  int fd_;
  char delimiter_;
  // The bytes that end an unquoted stretch of a field: the delimiter, the quote, CR and LF.
  std::array<bool, 256> stops_;
  std::size_t kept_fields_;
  std::function<void()> before_read_;
  std::size_t buffer_size_;
  std::size_t max_record_bytes_;
  std::unique_ptr<char[]> storage_;
  const char* buffer_ = nullptr;  // storage_, or the block given to Reset()
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool read_error_ = false;
  const std::string* end_error_ = nullptr;  // a block's failed read, met at its end
  bool started_ = false;
  long line_ = 1;
  long record_line_ = 1;
  std::size_t taken_ = 0;         // bytes moved out of the buffer before its first one
  std::size_t record_start_ = 0;  // where the current record began, counted from the input's start
  std::vector<std::string> fields_;
  // Each stored field: a view of the block, or, with a null data pointer, of fields_ (set when
  // the record ends, as fields_ may still move while it grows).
  std::vector<std::string_view> views_;
  std::size_t count_ = 0;
  std::string_view in_place_;
  std::string problem_;
};

// Writes records into a buffer that goes to `out` whenever it fills, and on Flush().
// A field holding the delimiter, a quote, CR or LF is quoted, its quotes doubled, and so is a
// first field that begins with a byte-order mark; records end with LF.
class CsvWriter {
 public:
  CsvWriter(Output& out, char delimiter, std::size_t buffer_size = kCsvBufferSize);
  // Keeps every record in Buffer() for a caller that writes it out, as the records after
  // the first of an output.
  explicit CsvWriter(char delimiter);

  void Field(std::string_view text);
  void EndRecord();
  // A whole record at once: the bytes of Field() for each field, then EndRecord()'s, in one
  // pass over the bytes when no field needs quotes.
  void Record(std::initializer_list<std::string_view> fields);
  // Field() for each text, in the same one pass; the record goes on.
  void Fields(std::span<const std::string> texts);
  void Fields(std::initializer_list<std::string_view> texts);
  // Room for `size` bytes that the caller writes as they stand, after a delimiter unless the
  // record is new: plain fields joined by the delimiter. Keep(end) keeps those up to `end`, and
  // the record goes on. Nothing else may be written in between.
  char* Room(std::size_t size) {
    const std::size_t at = buffer_.size();
    buffer_.resize(at + size + 1);
    char* p = buffer_.data() + at;
    if (!first_in_record_) *p++ = delimiter_;
    first_in_record_ = false;
    at_start_ = false;
    return p;
  }
  void Keep(const char* end) { buffer_.resize(static_cast<std::size_t>(end - buffer_.data())); }
  // False once any write failed.
  bool Flush();
  bool Failed() const noexcept { return out_ != nullptr && out_->Failed(); }
  std::string& Buffer() noexcept { return buffer_; }

 private:
  // Appends the fields unquoted, after a delimiter unless the record is new, and true; or, when
  // some field needs quotes (or may begin the output), nothing and false.
  template <class Texts>
  bool AppendPlain(const Texts& texts);

  Output* out_;
  char delimiter_;
  // The bytes that make a field quoted: the delimiter, the quote, CR and LF.
  std::array<bool, 256> special_;
  bool first_in_record_ = true;
  bool at_start_ = true;
  std::size_t buffer_size_;
  std::string buffer_;
};

// An input named on the command line: a file, or "-" for standard input.
class CsvSource {
 public:
  explicit CsvSource(std::string_view path);
  ~CsvSource();
  CsvSource(const CsvSource&) = delete;
  CsvSource& operator=(const CsvSource&) = delete;

  // -1 when the file cannot be opened; Problem() then says why: "cannot open x: ...".
  int Fd() const noexcept { return fd_; }
  const std::string& Path() const noexcept { return path_; }
  const std::string& Problem() const noexcept { return problem_; }

 private:
  std::string path_;
  int fd_;
  std::string problem_;
};

}  // namespace payout::cli

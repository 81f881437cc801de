#include "cli/csv.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "cli/os_io.h"

namespace payout::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes that matter inside a field: the delimiter, the quote, CR and LF. An unquoted field
// ends at one, and a field that holds one is written quoted.
std::array<bool, 256> FieldBytes(char delimiter) {
  std::array<bool, 256> bytes{};
  for (const char c : {delimiter, '"', '\r', '\n'}) bytes[static_cast<unsigned char>(c)] = true;
  return bytes;
}

}  // namespace

bool IsPlainField(std::string_view text, char delimiter) noexcept {
  const std::array<bool, 256> special = FieldBytes(delimiter);
  for (const char c : text) {
    if (special[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

char DefaultDelimiter(char decimal_separator) noexcept {
  return decimal_separator == ',' ? ';' : ',';
}

std::optional<std::string> DelimiterProblem(char delimiter, char decimal_separator) {
  if (delimiter == '"') return "unusable delimiter: the quote";
  if (delimiter == '\r' || delimiter == '\n') return "unusable delimiter: a line end";
  // A byte of a UTF-8 character would cut characters apart.
  if (static_cast<unsigned char>(delimiter) >= 0x80) return "unusable delimiter: not ASCII";
  if (delimiter == decimal_separator) {
    return std::string("unusable delimiter: '") + delimiter + "' is the decimal separator";
  }
  return std::nullopt;
}

CsvReader::CsvReader(int fd, char delimiter, std::size_t kept_fields,
                     std::function<void()> before_read, std::size_t buffer_size,
                     std::size_t max_record_bytes)
    : fd_(fd),
      delimiter_(delimiter),
      stops_(FieldBytes(delimiter)),
      kept_fields_(kept_fields),
      before_read_(std::move(before_read)),
      // CR LF is looked at as a pair, the byte-order mark as three.
      buffer_size_(buffer_size < kByteOrderMark.size() ? kByteOrderMark.size() : buffer_size),
      max_record_bytes_(max_record_bytes),
      storage_(new char[buffer_size_]),
      buffer_(storage_.get()) {}

CsvReader::CsvReader(char delimiter, std::size_t kept_fields, std::size_t max_record_bytes)
    : fd_(-1),
      delimiter_(delimiter),
      stops_(FieldBytes(delimiter)),
      kept_fields_(kept_fields),
      buffer_size_(0),
      max_record_bytes_(max_record_bytes),
      eof_(true) {}

void CsvReader::Reset(std::string_view block, long first_line, bool at_input_start,
                      const std::string* read_error) {
  buffer_ = block.data();
  pos_ = 0;
  end_ = block.size();
  eof_ = true;
  read_error_ = false;
  end_error_ = read_error;
  started_ = !at_input_start;
  line_ = first_line;
  record_line_ = first_line;
  taken_ = 0;
  record_start_ = 0;
  count_ = 0;
  problem_.clear();
}

std::string CsvReader::Describe(std::string_view path) const {
  if (read_error_) return "cannot read " + std::string(path) + ": " + problem_;
  return "line " + std::to_string(record_line_) + ": " + problem_;
}

bool CsvReader::Refill() {
  if (eof_) {
    // Where the whole input's reader would have tried the read that failed.
    if (end_error_ != nullptr) {
      read_error_ = true;
      problem_ = *end_error_;
      end_error_ = nullptr;
    }
    return false;
  }
  // Keep the bytes not yet taken, so a look two bytes ahead (CR LF) works across reads.
  const std::size_t left = end_ - pos_;
  std::memmove(storage_.get(), storage_.get() + pos_, left);
  taken_ += pos_;
  pos_ = 0;
  end_ = left;
  if (end_ == buffer_size_) return false;
  if (before_read_) before_read_();
  int error = 0;
  const long n = os::Read(fd_, storage_.get() + end_, buffer_size_ - end_, error);
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    return true;
  }
  if (n < 0) {
    read_error_ = true;
    problem_ = os::ErrorText(error);
  }
  eof_ = true;
  return false;
}

int CsvReader::Peek() {
  if (pos_ == end_ && !Refill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

namespace {

// Whether the next two bytes in the buffer are CR LF (the caller has read ahead for the second).
bool NextIsCrLf(const char* buffer, std::size_t pos, std::size_t end) {
  return pos + 1 < end && buffer[pos] == '\r' && buffer[pos + 1] == '\n';
}

}  // namespace

void CsvReader::AddFieldBuffer() {
  fields_.emplace_back();
  views_.emplace_back();
}

CsvReader::Status CsvReader::Record() {
  const std::size_t kept = count_ < views_.size() ? count_ : views_.size();
  for (std::size_t i = 0; i < kept; ++i) {
    if (views_[i].data() == nullptr) views_[i] = fields_[i];
  }
  return Status::kRecord;
}

bool CsvReader::Fail(std::string problem, long line) {
  if (!read_error_) problem_ = std::move(problem);
  record_line_ = line;
  return false;
}

// Takes the bytes from `start` to the current place into the field; false once the record
// is over its limit.
bool CsvReader::Take(std::string* field, std::size_t start) {
  if (field != nullptr) field->append(buffer_ + start, pos_ - start);
  return WithinLimit();
}

bool CsvReader::TooLong() {
  return Fail("the record is longer than " + std::to_string(max_record_bytes_) + " bytes",
              record_line_);
}

bool CsvReader::ReadQuoted(std::string* field) {
  const long opened = line_;
  ++pos_;  // the opening quote
  for (;;) {
    const std::size_t start = pos_;
    while (pos_ < end_ && buffer_[pos_] != '"') {
      if (buffer_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (!Take(field, start)) return false;
    const int c = Peek();
    if (c < 0) return Fail("unterminated quoted field", opened);
    if (c != '"') continue;  // the buffer ended inside the field
    if (end_ - pos_ < 2) Refill();
    if (pos_ + 1 < end_ && buffer_[pos_ + 1] == '"') {
      if (field != nullptr) field->push_back('"');
      pos_ += 2;
      continue;
    }
    ++pos_;  // the closing quote
    return true;
  }
}

bool CsvReader::ReadUnquoted(std::string* field) {
  for (;;) {
    const std::size_t start = pos_;
    while (pos_ < end_ && !stops_[static_cast<unsigned char>(buffer_[pos_])]) ++pos_;
    if (!Take(field, start)) return false;
    const int c = Peek();
    if (c < 0 || c == static_cast<unsigned char>(delimiter_) || c == '\n' || c == '"') return true;
    if (c != '\r') continue;  // the buffer ended inside the field
    if (end_ - pos_ < 2) Refill();
    if (NextIsCrLf(buffer_, pos_, end_)) return true;
    if (field != nullptr) field->push_back('\r');
    ++pos_;
  }
}

void CsvReader::SkipByteOrderMark() {
  started_ = true;
  while (end_ - pos_ < kByteOrderMark.size() && Refill()) {
  }
  if (std::string_view(buffer_ + pos_, end_ - pos_).starts_with(kByteOrderMark)) {
    pos_ += kByteOrderMark.size();
  }
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kLow7 = kEveryByte * 0x7F;

// The high bit of each byte of `word` that equals `byte` (spread over eight bytes), exactly.
constexpr std::uint64_t BytesEqual(std::uint64_t word, std::uint64_t byte) noexcept {
  const std::uint64_t x = word ^ byte;
  return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

}  // namespace

// The common record of a block in one pass: plain fields up to a line end, within the limit,
// found eight bytes a step. Anything else (a quote, a CR that may be data, the block's end, a
// record near the limit) is left to the byte by byte reading, which gives the same fields.
bool CsvReader::ReadInPlace() {
  const char* const begin = buffer_ + pos_;
  const char* const limit = buffer_ + end_;
  const char* field = begin;
  std::size_t count = 0;
  // At each byte that ends an unquoted stretch: true at the record's end, false at a delimiter.
  const auto stop = [&](const char* p) {
    if (count < kept_fields_) {
      if (count == views_.size()) AddFieldBuffer();
      views_[count] = std::string_view(field, static_cast<std::size_t>(p - field));
    }
    ++count;
    field = p + 1;
    return *p != delimiter_;
  };
  const char* at = begin;
  const char* end = nullptr;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t delimiter = kEveryByte * static_cast<unsigned char>(delimiter_);
    for (; end == nullptr && limit - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      std::uint64_t stops = BytesEqual(word, delimiter) | BytesEqual(word, kEveryByte * '"') |
                            BytesEqual(word, kEveryByte * '\r') |
                            BytesEqual(word, kEveryByte * '\n');
      for (; stops != 0; stops &= stops - 1) {
        const char* const p = at + std::countr_zero(stops) / 8;
        if (stop(p)) {
          end = p;
          break;
        }
      }
    }
  }
  for (; end == nullptr && at != limit; ++at) {
    if (stops_[static_cast<unsigned char>(*at)] && stop(at)) end = at;
  }
  if (end == nullptr) return false;
  const std::size_t line_end = *end == '\n'                                         ? 1
                               : *end == '\r' && end + 1 != limit && end[1] == '\n' ? 2
                                                                                    : 0;
  const auto length = static_cast<std::size_t>(end - begin);
  if (line_end == 0 || length + 2 > max_record_bytes_) return false;
  count_ = count;
  in_place_ = std::string_view(begin, length);
  pos_ += length + line_end;
  ++line_;
  return true;
}

CsvReader::Status CsvReader::Next() {
  count_ = 0;
  in_place_ = std::string_view();
  if (!started_) SkipByteOrderMark();
  for (;;) {  // empty lines
    const int c = Peek();
    if (c < 0) return read_error_ ? Status::kReadError : Status::kEnd;
    if (c == '\r' && end_ - pos_ < 2) Refill();
    const std::size_t length = c == '\n' ? 1 : NextIsCrLf(buffer_, pos_, end_) ? 2 : 0;
    if (length == 0) break;
    pos_ += length;
    ++line_;
  }
  record_line_ = line_;
  record_start_ = taken_ + pos_;
  if (storage_ == nullptr && ReadInPlace()) return Status::kRecord;
  const int delimiter = static_cast<unsigned char>(delimiter_);
  for (;;) {
    std::string* field = FieldBuffer();
    ++count_;
    if (Peek() == '"') {
      if (!ReadQuoted(field)) break;
    } else if (!ReadUnquoted(field)) {
      break;
    }
    const int c = Peek();
    if (c == delimiter) {
      ++pos_;
      if (!WithinLimit()) break;
      continue;
    }
    if (c < 0) {
      if (read_error_) break;
      return Record();
    }
    if (c == '\n') {
      ++pos_;
      ++line_;
      return Record();
    }
    if (end_ - pos_ < 2) Refill();
    if (NextIsCrLf(buffer_, pos_, end_)) {
      pos_ += 2;
      ++line_;
      return Record();
    }
    Fail(c == '"' ? "a quote inside an unquoted field" : "text after a closing quote", line_);
    break;
  }
  return read_error_ ? Status::kReadError : Status::kMalformed;
}

CsvWriter::CsvWriter(Output& out, char delimiter, std::size_t buffer_size)
    : out_(&out),
      delimiter_(delimiter),
      special_(FieldBytes(delimiter)),
      buffer_size_(buffer_size) {
  buffer_.reserve(buffer_size_ + 4096);
}

CsvWriter::CsvWriter(char delimiter)
    : out_(nullptr),
      delimiter_(delimiter),
      special_(FieldBytes(delimiter)),
      at_start_(false),
      buffer_size_(0) {}

void CsvWriter::Field(std::string_view text) {
  if (!first_in_record_) buffer_ += delimiter_;
  first_in_record_ = false;
  bool quote = at_start_ && text.starts_with(kByteOrderMark);
  at_start_ = false;
  for (const char c : text) {
    if (special_[static_cast<unsigned char>(c)]) {
      quote = true;
      break;
    }
  }
  if (!quote) {
    buffer_.append(text);
    return;
  }
  buffer_ += '"';
  for (const char c : text) {
    if (c == '"') buffer_ += '"';
    buffer_ += c;
  }
  buffer_ += '"';
}

template <class Texts>
bool CsvWriter::AppendPlain(const Texts& texts) {
  if (at_start_) return false;
  const std::size_t at = buffer_.size();
  std::size_t total = first_in_record_ ? 0 : 1;
  for (const std::string_view text : texts) total += text.size() + 1;
  buffer_.resize(at + total);
  char* out = buffer_.data() + at;
  if (!first_in_record_) *out++ = delimiter_;
  unsigned special = 0;
  for (const std::string_view text : texts) {
    // A byte at a time without a branch: fields are a few bytes, too short for a call of memcpy
    // to pay.
    for (const char c : text) {
      special |= special_[static_cast<unsigned char>(c)];
      *out++ = c;
    }
    *out++ = delimiter_;
  }
  if (special != 0) {
    buffer_.resize(at);
    return false;
  }
  buffer_.pop_back();  // the delimiter after the last field
  first_in_record_ = false;
  return true;
}

void CsvWriter::Record(std::initializer_list<std::string_view> fields) {
  Fields(fields);
  EndRecord();
}

void CsvWriter::Fields(std::span<const std::string> texts) {
  if (texts.empty() || AppendPlain(texts)) return;
  for (const std::string& text : texts) Field(text);
}

void CsvWriter::Fields(std::initializer_list<std::string_view> texts) {
  if (texts.size() == 0 || AppendPlain(texts)) return;
  for (const std::string_view text : texts) Field(text);
}

void CsvWriter::EndRecord() {
  buffer_ += '\n';
  first_in_record_ = true;
  if (out_ != nullptr && buffer_.size() >= buffer_size_) Flush();
}

bool CsvWriter::Flush() {
  out_->Write(buffer_);
  buffer_.clear();
  return out_->Flush();
}

CsvSource::CsvSource(std::string_view path) : path_(path), fd_(os::kStandardInput) {
  if (path_ == "-") return;
  int error = 0;
  fd_ = os::OpenForReading(path_.c_str(), error);
  if (fd_ < 0) problem_ = "cannot open " + path_ + ": " + os::ErrorText(error);
}

CsvSource::~CsvSource() {
  if (fd_ > os::kStandardInput) os::Close(fd_);
}

}  // namespace payout::cli

#include "cli/csv.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace payout::cli {

CsvReader::CsvReader(int fd, char delimiter, std::size_t kept_fields,
                     std::function<void()> before_read, std::size_t buffer_size)
    : fd_(fd),
      delimiter_(delimiter),
      before_read_(std::move(before_read)),
      buffer_size_(buffer_size < 2 ? 2 : buffer_size),  // CR LF is looked at as a pair
      buffer_(new char[buffer_size_]) {
  fields_.reserve(kept_fields);
  while (fields_.size() < kept_fields) fields_.emplace_back();
}

bool CsvReader::Refill() {
  if (eof_) return false;
  // Keep the bytes not yet taken, so a look two bytes ahead (CR LF) works across reads.
  const std::size_t left = end_ - pos_;
  std::memmove(buffer_.get(), buffer_.get() + pos_, left);
  pos_ = 0;
  end_ = left;
  if (end_ == buffer_size_) return false;
  if (before_read_) before_read_();
  for (;;) {
    const ssize_t n = read(fd_, buffer_.get() + end_, buffer_size_ - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read_error_ = true;
      problem_ = std::strerror(errno);
    }
    eof_ = true;
    return false;
  }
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

std::string* CsvReader::FieldBuffer() {
  if (count_ >= fields_.size()) return nullptr;
  std::string* field = &fields_[count_];
  field->clear();
  return field;
}

bool CsvReader::Fail(std::string problem, long line) {
  if (!read_error_) problem_ = std::move(problem);
  record_line_ = line;
  return false;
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
    if (field != nullptr) field->append(buffer_.get() + start, pos_ - start);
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

void CsvReader::ReadUnquoted(std::string* field) {
  for (;;) {
    const std::size_t start = pos_;
    while (pos_ < end_) {
      const char c = buffer_[pos_];
      if (c == delimiter_ || c == '\n' || c == '"' || c == '\r') break;
      ++pos_;
    }
    if (field != nullptr) field->append(buffer_.get() + start, pos_ - start);
    const int c = Peek();
    if (c < 0 || c == static_cast<unsigned char>(delimiter_) || c == '\n' || c == '"') return;
    if (c != '\r') continue;  // the buffer ended inside the field
    if (end_ - pos_ < 2) Refill();
    if (NextIsCrLf(buffer_.get(), pos_, end_)) return;
    if (field != nullptr) field->push_back('\r');
    ++pos_;
  }
}

CsvReader::Status CsvReader::Next() {
  count_ = 0;
  for (;;) {  // empty lines
    const int c = Peek();
    if (c < 0) return read_error_ ? Status::kReadError : Status::kEnd;
    if (c == '\r' && end_ - pos_ < 2) Refill();
    const std::size_t length = c == '\n' ? 1 : NextIsCrLf(buffer_.get(), pos_, end_) ? 2 : 0;
    if (length == 0) break;
    pos_ += length;
    ++line_;
  }
  record_line_ = line_;
  const int delimiter = static_cast<unsigned char>(delimiter_);
  for (;;) {
    std::string* field = FieldBuffer();
    ++count_;
    if (Peek() == '"') {
      if (!ReadQuoted(field)) break;
    } else {
      ReadUnquoted(field);
    }
    const int c = Peek();
    if (c == delimiter) {
      ++pos_;
      continue;
    }
    if (c < 0) {
      if (read_error_) break;
      return Status::kRecord;
    }
    if (c == '\n') {
      ++pos_;
      ++line_;
      return Status::kRecord;
    }
    if (end_ - pos_ < 2) Refill();
    if (NextIsCrLf(buffer_.get(), pos_, end_)) {
      pos_ += 2;
      ++line_;
      return Status::kRecord;
    }
    Fail(c == '"' ? "a quote inside an unquoted field" : "text after a closing quote", line_);
    break;
  }
  return read_error_ ? Status::kReadError : Status::kMalformed;
}

CsvWriter::CsvWriter(std::FILE* out, char delimiter, std::size_t buffer_size)
    : out_(out), delimiter_(delimiter), buffer_size_(buffer_size) {
  buffer_.reserve(buffer_size_ + 4096);
}

void CsvWriter::Field(std::string_view text) {
  if (!first_in_record_) buffer_ += delimiter_;
  first_in_record_ = false;
  bool quote = false;
  for (const char c : text) {
    if (c == delimiter_ || c == '"' || c == '\r' || c == '\n') {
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

void CsvWriter::EndRecord() {
  buffer_ += '\n';
  first_in_record_ = true;
  if (buffer_.size() >= buffer_size_) Flush();
}

bool CsvWriter::Flush() {
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  if (std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace payout::cli

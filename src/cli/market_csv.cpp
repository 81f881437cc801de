/*
 * Reads one CSV record from a stdio stream on each Next call, character by character, and tracks
 * quoting, line numbers and record numbers as it goes. Field strings are reused across records:
 * used_ counts the live ones and Fields exposes only those, so a span from Fields holds only until
 * the next call. Faults go through Fail, which stores the problem and still numbers the record.
 */
#include "cli/market_csv.h"

#include <stdio.h>

#include <utility>

namespace payout::cli {

MarketCsvReader::Status MarketCsvReader::Fail(std::string problem) {
  ++record_;  // the faulty record has its number too
  problem_ = std::move(problem);
  return Status::kMalformed;
}

MarketCsvReader::Status MarketCsvReader::Next() {
  for (;;) {
    used_ = 0;
    record_line_ = line_;
    std::size_t bytes = 0;
    bool quoted = false;       // inside a quoted field
    bool after_quote = false;  // a quoted field has just closed
    bool any = false;          // the record has begun
    // field() always names the last started field; start_field grows the vector only past the
    // widest record read so far.
    auto field = [&]() -> std::string& { return fields_[used_ - 1]; };
    auto start_field = [&] {
      ++used_;
      if (used_ > fields_.size()) fields_.emplace_back();
      fields_[used_ - 1].clear();
    };
    start_field();
    int c;
    while ((c = getc_unlocked(in_)) != EOF) {
      // Counts every byte, quotes and line ends included, so a record of exactly kMaxRecordBytes
      // bytes passes and one byte more fails.
      if (++bytes > kMaxRecordBytes) {
        return Fail("the record is longer than " + std::to_string(kMaxRecordBytes) + " bytes");
      }
      const char ch = static_cast<char>(c);
      if (quoted) {
        if (ch == '"') {
          // A quote inside a quoted field is either the first of a doubled pair, kept as one
          // quote, or the closing quote, and the peeked character is pushed back. For example,
          // "a""b" yields a"b.
          const int next = getc_unlocked(in_);
          if (next == '"') {
            field() += '"';
            continue;
          }
          if (next != EOF) std::ungetc(next, in_);
          quoted = false;
          after_quote = true;
          continue;
        }
        // A newline inside quotes belongs to the field but still advances line_, so later records
        // report their true line.
        if (ch == '\n') ++line_;
        field() += ch;
        continue;
      }
      if (ch == '\n' || ch == '\r') {
        // A lone CR also ends a record, and CR LF counts as one end.
        if (ch == '\r') {
          const int next = getc_unlocked(in_);
          if (next != '\n' && next != EOF) std::ungetc(next, in_);
        }
        ++line_;
        // Only an empty line is blank; a line holding just a delimiter sets any and is a record of
        // two empty fields.
        if (!any && used_ == 1 && fields_[0].empty()) {
          record_line_ = line_;
          bytes = 0;
          continue;  // a blank line
        }
        ++record_;
        return Status::kRecord;
      }
      any = true;
      if (ch == delimiter_) {
        start_field();
        after_quote = false;
        continue;
      }
      if (after_quote)
        return Fail("text after the closing quote of field " + std::to_string(used_));
      if (ch == '"') {
        // A quote may only open a field, never appear inside one.
        if (!field().empty()) return Fail("a quote inside unquoted field " + std::to_string(used_));
        quoted = true;
        continue;
      }
      field() += ch;
    }
    if (std::ferror(in_)) {
      problem_ = "read error";
      return Status::kReadError;
    }
    if (quoted) return Fail("the input ends inside a quoted field");
    // A final line without a newline still counts as a record; a trailing newline leaves nothing
    // after it.
    if (!any) return Status::kEnd;
    ++record_;
    return Status::kRecord;
  }
}

}  // namespace payout::cli

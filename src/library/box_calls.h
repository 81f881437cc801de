// The window's commands over box texts for the packages: box texts in, box texts out, through
// the window's own box set and commands; and batch, the cells `payoutcalc batch` writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace payout::library {

// How a command ended. Each failure is one of the window's error kinds, or the compute
// command's silent refusal of a box that does not sort after "0".
enum class ErrorKind : std::uint8_t {
  kNone,
  kConvert,
  kZeroDivide,
  kOverflow,
  kInvalidOp,
  kRefused
};

// "convert", "zero-divide", "overflow", "invalid-op", "refused"; "" for kNone.
std::string_view ErrorKindName(ErrorKind kind) noexcept;

struct BoxAnswer {
  ErrorKind error = ErrorKind::kNone;
  // The error box's text, full stop included ("'abc' is not a valid floating point value.");
  // for kRefused the name of the refused box ("Edit2").
  std::string message;
  std::string rate;                 // Edit4: rate and quote
  std::array<std::string, 3> odds;  // Edit6..Edit8: convert and quote
};

// What `payoutcalc rate WIN DRAW LOSS` does: compute on a fresh box set.
//   Rate("2.10", "3.20", "3.40", '.') -> rate "0.9235".
BoxAnswer Rate(std::string_view win, std::string_view draw, std::string_view loss, char separator);
// `payoutcalc convert RATE TARGET WIN DRAW LOSS`: convert on a fresh box set.
//   Convert("0.9235", "0.895", "2.10", "3.20", "3.40", '.') -> odds "2.035" "3.101" "3.295".
BoxAnswer Convert(std::string_view rate, std::string_view target, std::string_view win,
                  std::string_view draw, std::string_view loss, char separator);
// `payoutcalc quote WIN DRAW LOSS TARGET`: compute, then convert at `target`.
BoxAnswer Quote(std::string_view win, std::string_view draw, std::string_view loss,
                std::string_view target, char separator);

// The window's initial target "0.895", written with `separator`: quote's default target.
std::string InitialTarget(char separator);
// The separator the terminal command uses by default: the locale's (one byte), else '.'.
char LocaleSeparator() noexcept;
// A separator leaves numbers readable: no digit, sign, exponent letter, blank or NUL.
bool IsUsableSeparator(char c) noexcept;

// ---- batch: quote over records, the cells `payoutcalc batch` writes -----------------------

// The nine columns of batch's output, in order.
inline constexpr std::array<std::string_view, 9> kBatchColumns = {
    "win",           "draw",           "loss",           "target", "rate",
    "win_at_target", "draw_at_target", "loss_at_target", "error"};
// The last five are computed; the first four are the record's fields as given (as the boxes
// hold them), with InitialTarget where a record has no target.
inline constexpr std::size_t kBatchCells = 5;

// Records as columns of texts, `count` long each (`target` may be empty: no record has one).
// field_counts, when not empty, gives each record's number of fields as read: 3 (no target), 4,
// or any other count, which is refused as batch refuses such a record ("expected 3 or 4 fields,
// found 5"). When empty, every record has 4 fields if `target` is given, else 3.
struct BatchRecords {
  std::size_t count = 0;
  std::span<const std::string_view> win, draw, loss, target;
  std::span<const std::uint32_t> field_counts;
};

// The computed cells of every record: rate, win_at_target, draw_at_target, loss_at_target and
// error, byte for byte as batch writes them ("refused: Edit1", the error box's text, or "").
struct BatchCells {
  std::string text;                 // every cell, one after another
  std::vector<std::uint64_t> ends;  // the end of cell c of record r: ends[r * kBatchCells + c]
  std::size_t failed = 0;           // records with an error

  std::string_view Cell(std::size_t record, std::size_t cell) const noexcept;
};

// Quotes every record on `jobs` threads (0 or 1: this thread), each with a box set of its own;
// the cells are those of one thread.
void Batch(const BatchRecords& records, char separator, unsigned jobs, BatchCells& out);

}  // namespace payout::library

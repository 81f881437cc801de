/*
 * Buffers text for a file descriptor and writes it with os::WriteAll, keeping the first error so
 * that every later Write and Flush does nothing. VisibleText escapes control bytes for display.
 */
#include "cli/output.h"

#include "cli/os_io.h"

namespace payout::cli {

void Output::Write(std::string_view text) {
  if (error_ != 0) return;
  // A large text goes straight out only when nothing is pending; otherwise it is appended, which
  // keeps the bytes in order.
  if (buffer_.empty() && text.size() >= buffer_size_) {
    error_ = os::WriteAll(fd_, text.data(), text.size());
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= buffer_size_) Flush();
}

bool Output::Flush() {
  if (error_ == 0 && !buffer_.empty()) error_ = os::WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return error_ == 0;
}

std::string VisibleText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // The visible runs in one piece each: most texts are one run.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    // Control bytes and DEL become \x and two lowercase hex digits (a tab gives \x09); bytes from
    // 0x80 up pass unchanged.
    if (u >= 0x20 && u != 0x7F) continue;
    out.append(text, run, i - run);
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 15];
    run = i + 1;
  }
  out.append(text, run, text.size() - run);
  return out;
}

}  // namespace payout::cli

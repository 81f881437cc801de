#include "cli/output.h"

#include "cli/os_io.h"

namespace payout::cli {

void Output::Write(std::string_view text) {
  if (error_ != 0) return;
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
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 15];
  }
  return out;
}

}  // namespace payout::cli

// Standard output with every write checked: the first failure is kept, later writes are
// dropped, and the caller reports it once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace payout::cli {

class Output {
 public:
  explicit Output(int fd, std::size_t buffer_size = std::size_t{1} << 16)
      : fd_(fd), buffer_size_(buffer_size) {}

  // Kept in a buffer that goes out whenever it fills and on Flush().
  void Write(std::string_view text);
  // False once any write failed.
  bool Flush();
  bool Failed() const noexcept { return error_ != 0; }
  // The system's error number of the first failed write.
  int Error() const noexcept { return error_; }

 private:
  int fd_;
  std::size_t buffer_size_;
  int error_ = 0;
  std::string buffer_;
};

// The text with each control byte (NUL included) and DEL written as \xHH, so that a message
// shows every byte it holds.
std::string VisibleText(std::string_view text);

}  // namespace payout::cli

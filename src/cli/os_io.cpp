#include "cli/os_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace payout::cli::os {

int WriteAll(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

long Read(int fd, char* data, std::size_t size, int& error) noexcept {
  for (;;) {
    const ssize_t n = read(fd, data, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

int OpenForReading(const char* path, int& error) noexcept {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) error = errno;
  return fd;
}

void Close(int fd) noexcept { close(fd); }

namespace {

// strerror_r is the thread-safe form. The GNU one returns its text, which may be a static one;
// the POSIX one (musl's, emscripten's) fills the buffer and returns a status.
[[maybe_unused]] const char* ErrorTextOf(const char* returned, const char*) { return returned; }
[[maybe_unused]] const char* ErrorTextOf(int, const char* buffer) { return buffer; }

}  // namespace

std::string ErrorText(int error) {
  char text[256] = "";
  return ErrorTextOf(strerror_r(error, text, sizeof text), text);
}

void PrepareStandardStreams() noexcept {}

}  // namespace payout::cli::os

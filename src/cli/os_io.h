// Every call into the operating system that payoutcalc makes, so that another system's forms
// of them live in one place.
#pragma once

#include <cstddef>
#include <string>

namespace payout::cli::os {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// Writes all of `size` bytes, retrying short writes and interruptions. Returns 0, or the
// system's error number of the failed write.
int WriteAll(int fd, const char* data, std::size_t size) noexcept;

// Reads up to `size` bytes, retrying interruptions. Returns the count (0 at the end), or -1
// with the error number in `error`.
long Read(int fd, char* data, std::size_t size, int& error) noexcept;

// Opens a file for reading; -1 with the error number in `error`.
int OpenForReading(const char* path, int& error) noexcept;
void Close(int fd) noexcept;

// The system's text for an error number ("No space left on device").
std::string ErrorText(int error);

// Makes the standard streams carry bytes unchanged, before anything is read or written: on
// Windows, no CRLF translation and UTF-8 on a console. Nothing to do on POSIX systems.
void PrepareStandardStreams() noexcept;

#ifdef _WIN32
// The UTF-8 form of a UTF-16 text from the system (an argument); a lone surrogate becomes
// U+FFFD.
std::string Utf8FromWide(const wchar_t* text);
#endif

}  // namespace payout::cli::os

// The Windows forms of payoutcalc's system calls. Reads and writes go straight to the handles
// behind the C run time's descriptors, so no text-mode translation can touch a byte.
#include <windows.h>
// After windows.h, which these need.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/os_io.h"

namespace payout::cli::os {
namespace {

// A Windows error without a C run-time counterpart is kept as its negated code, so that
// ErrorText can ask the system for its own words.
int FromWin32(DWORD code) noexcept {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    // A pipe whose reader has gone: Windows says ERROR_NO_DATA, wine ERROR_PIPE_NOT_CONNECTED.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return -static_cast<int>(code);
  }
}

HANDLE HandleOf(int fd) noexcept {
  const intptr_t handle = _get_osfhandle(fd);
  // -2: a standard stream the process was started without.
  if (handle == -1 || handle == -2) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(handle);
}

bool IsDirectory(HANDLE handle) noexcept {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring WideFromUtf8(const char* text, bool& valid) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  valid = size > 0;
  if (!valid) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), size);
  wide.pop_back();  // the terminator, counted above
  return wide;
}

UINT g_console_output_cp = 0;

void RestoreConsoleOutput() { SetConsoleOutputCP(g_console_output_cp); }

}  // namespace

int WriteAll(int fd, const char* data, std::size_t size) noexcept {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  while (size > 0) {
    const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr)) return FromWin32(GetLastError());
    data += written;
    size -= written;
  }
  return 0;
}

long Read(int fd, char* data, std::size_t size, int& error) noexcept {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    error = EBADF;
    return -1;
  }
  const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (ReadFile(handle, data, chunk, &got, nullptr)) return static_cast<long>(got);
  const DWORD code = GetLastError();
  // A pipe whose writer has closed its end is the end of the input.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  // Windows opens a directory but refuses to read it (ERROR_INVALID_FUNCTION, also where the
  // handle cannot tell what it is, as wine's for a directory on standard input); say so as
  // POSIX systems do.
  error = code == ERROR_INVALID_FUNCTION || IsDirectory(handle) ? EISDIR : FromWin32(code);
  return -1;
}

int OpenForReading(const char* path, int& error) noexcept {
  bool valid = false;
  std::wstring wide;
  try {
    wide = WideFromUtf8(path, valid);
  } catch (...) {
    error = ENOMEM;
    return -1;
  }
  // No Windows file has a name that is not UTF-16, so a path that is not UTF-8 names none.
  if (!valid) {
    error = ENOENT;
    return -1;
  }
  // Shared for writing and deleting too, as POSIX readers are; backup semantics let a
  // directory open, so that its read fails as it does elsewhere.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = FromWin32(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    error = EMFILE;
    CloseHandle(handle);
  }
  return fd;
}

void Close(int fd) noexcept { _close(fd); }

std::string ErrorText(int error) {
  if (error > 0) {
    // The C run time's texts are those of POSIX systems for the numbers we produce.
    char text[256];
    if (strerror_s(text, sizeof text, error) == 0) return text;
    return "error " + std::to_string(error);
  }
  wchar_t* wide = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(-error), 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
  if (length == 0) return "Windows error " + std::to_string(-error);
  std::string text = Utf8FromWide(wide);
  LocalFree(wide);
  // The system's sentences end in ".\r\n"; a message here goes on after it.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

void PrepareStandardStreams() noexcept {
  // stderr goes through the C run time's stdio, which would otherwise write "\r\n".
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  // Our bytes are UTF-8; a console shows them as such only in code page 65001. The user's
  // own code page comes back at exit, since the console outlives us.
  DWORD mode = 0;
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (GetConsoleMode(GetStdHandle(which), &mode)) {
      g_console_output_cp = GetConsoleOutputCP();
      if (g_console_output_cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(RestoreConsoleOutput);
      }
      break;
    }
  }
}

std::string Utf8FromWide(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

}  // namespace payout::cli::os

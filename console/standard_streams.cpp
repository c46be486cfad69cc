// SPDX-License-Identifier: MIT
#include "console/standard_streams.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace console {
namespace {

constexpr int input_descriptor = 0;
constexpr int output_descriptor = 1;
constexpr int error_descriptor = 2;

#ifdef _WIN32
using Count = int;
constexpr std::size_t largest_transfer = INT_MAX;
Count read_descriptor(int descriptor, char* into, std::size_t size) {
  return _read(descriptor, into, static_cast<unsigned>(size));
}
Count write_descriptor(int descriptor, const char* bytes, std::size_t size) {
  return _write(descriptor, bytes, static_cast<unsigned>(size));
}

// A console shows the bytes written to it in its output code page, but the
// texts are UTF-8: while the program runs, a console as standard output is
// switched to UTF-8, and back at exit. Its descriptor is put in binary mode, as
// the C library may otherwise convert console output from its locale's code
// page itself (Wine's does); a console starts a new line at LF without CR.
// Files and pipes get the bytes as they are, and nothing is switched.
class UnicodeConsole {
 public:
  UnicodeConsole() {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0) {
      previous_code_page_ = GetConsoleOutputCP();
      SetConsoleOutputCP(CP_UTF8);
      _setmode(output_descriptor, _O_BINARY);
    }
  }
  UnicodeConsole(const UnicodeConsole&) = delete;
  UnicodeConsole& operator=(const UnicodeConsole&) = delete;
  ~UnicodeConsole() {
    if (previous_code_page_ != 0) {
      SetConsoleOutputCP(previous_code_page_);
    }
  }

 private:
  UINT previous_code_page_ = 0;
};

// Made before every object of the default priority, and so undone only after
// the last output has been flushed at exit.
[[gnu::init_priority(101)]] UnicodeConsole unicode_console;
#else
using Count = ssize_t;
constexpr std::size_t largest_transfer = SSIZE_MAX;
Count read_descriptor(int descriptor, char* into, std::size_t size) {
  return ::read(descriptor, into, size);
}
Count write_descriptor(int descriptor, const char* bytes, std::size_t size) {
  return ::write(descriptor, bytes, size);
}
#endif

bool write_everything(int descriptor, std::span<const char> bytes) {
  while (!bytes.empty()) {
    const Count written = write_descriptor(descriptor, bytes.data(),
                                           std::min<std::size_t>(bytes.size(), largest_transfer));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      if (written == 0) {
        errno = EIO;  // nothing written and no reason given
      }
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::size_t StandardInput::read_some(std::span<char> into) {
  while (true) {
    const Count received = read_descriptor(input_descriptor, into.data(),
                                           std::min<std::size_t>(into.size(), largest_transfer));
    if (received >= 0) {
      return static_cast<std::size_t>(received);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

bool StandardOutput::write_all(std::span<const char> bytes) {
  return write_everything(output_descriptor, bytes);
}

void write_standard_error(std::string_view text) {
  write_everything(error_descriptor, text);
}

}  // namespace console

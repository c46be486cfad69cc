#include "console/standard_streams.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace console {
namespace {

#ifdef _WIN32
using Count = int;
constexpr std::size_t largest_transfer = INT_MAX;
Count read_descriptor(int descriptor, char* into, std::size_t size) {
  return _read(descriptor, into, static_cast<unsigned>(size));
}
Count write_descriptor(int descriptor, const char* bytes, std::size_t size) {
  return _write(descriptor, bytes, static_cast<unsigned>(size));
}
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

constexpr int input_descriptor = 0;
constexpr int output_descriptor = 1;
constexpr int error_descriptor = 2;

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

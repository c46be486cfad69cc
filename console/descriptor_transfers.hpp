// SPDX-License-Identifier: MIT
#ifndef CONSOLE_DESCRIPTOR_TRANSFERS_HPP
#define CONSOLE_DESCRIPTOR_TRANSFERS_HPP

#include <algorithm>
#include <cerrno>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/bytes.hpp"

// The loops that read and write the standard descriptors, over system calls
// that a `Calls` type supplies: the system's own in the programs, scripted ones
// in the tests, which so reach what the system gives only rarely (a short
// write, EINTR, EAGAIN). The calls are inlined; the programs pay nothing for
// the seam.
namespace console {

// What a descriptor is waited for: input to read, or room to write.
enum class Readiness { input, output };

// `read` and `write` return as their POSIX namesakes do, setting errno; each
// is asked for at most `largest_transfer` bytes. `wait` returns once the
// descriptor is ready for the transfer or has an end or an error to tell, or
// false, with errno set, when it cannot wait. `interrupted` tells, after a read
// that gave no bytes or failed, whether the user interrupted it: on Windows, a
// Ctrl-C during a console read ends the read with no bytes
// (ERROR_OPERATION_ABORTED) while the control handler runs on a thread of its
// own, and that is not the end of the input.
template <typename Calls>
concept DescriptorCalls = requires(Calls& calls, int descriptor, char* into, const char* bytes,
                                   std::size_t size, Readiness readiness) {
  { Calls::largest_transfer } -> std::convertible_to<std::size_t>;
  { calls.read(descriptor, into, size) } -> std::signed_integral;
  { calls.write(descriptor, bytes, size) } -> std::signed_integral;
  { calls.wait(descriptor, readiness) } -> std::same_as<bool>;
  { calls.interrupted() } -> std::same_as<bool>;
};

// What one read gave: some bytes, none at the end of the input, none because
// the user interrupted it, or a failure, with errno telling why.
struct Received {
  std::size_t count = 0;
  bool failed = false;
  bool interrupted = false;
};

// A descriptor left non-blocking (by a parent that shares it) has nothing
// ready yet; it is waited for, and its flags are left as they are.
constexpr bool would_block(int error) {
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
  return error == EAGAIN || error == EWOULDBLOCK;
#else
  return error == EAGAIN;
#endif
}

// Some bytes, as many as are ready once one is; retried after EINTR and, after
// EAGAIN, once the descriptor is ready. An interrupted read is not retried:
// the interruption ends the program.
template <DescriptorCalls Calls>
Received read_some(Calls& calls, int descriptor, std::span<char> into) {
  while (true) {
    const auto received = calls.read(descriptor, into.data(),
                                     std::min<std::size_t>(into.size(), Calls::largest_transfer));
    if (received <= 0 && calls.interrupted()) {
      return {0, false, true};
    }
    if (received >= 0) {
      return {static_cast<std::size_t>(received), false};
    }
    if (errno == EINTR || (would_block(errno) && calls.wait(descriptor, Readiness::input))) {
      continue;
    }
    return {0, true};
  }
}

// Every byte, in order, however few each write takes; or false with errno
// telling why.
template <DescriptorCalls Calls>
bool write_everything(Calls& calls, int descriptor, std::span<const char> bytes) {
  while (!bytes.empty()) {
    const auto written = calls.write(descriptor, bytes.data(),
                                     std::min<std::size_t>(bytes.size(), Calls::largest_transfer));
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) {
      errno = EIO;  // nothing written and no reason given
      return false;
    }
    if (errno == EINTR || (would_block(errno) && calls.wait(descriptor, Readiness::output))) {
      continue;
    }
    return false;
  }
  return true;
}

// The longest diagnostic line; a longer reason is cut short.
inline constexpr std::size_t max_diagnostic_length = 256;

// Writes "<program>: <what>: <reason>\n" in a single write (continued only if
// the descriptor takes part of it), so that it cannot interleave with another
// process's output on a shared standard error. As far as it can: a failure
// here has nowhere else to be told.
template <DescriptorCalls Calls>
void write_diagnostic(Calls& calls, int descriptor, std::string_view program, std::string_view what,
                      std::string_view reason) {
  char line[max_diagnostic_length];
  std::size_t length = 0;
  for (const std::string_view part :
       {program, std::string_view(": "), what, std::string_view(": "), reason}) {
    const std::size_t taken = std::min(part.size(), sizeof line - 1 - length);
    copy_bytes(part.data(), taken, line + length);
    length += taken;
  }
  line[length++] = '\n';
  const int error = errno;
  write_everything(calls, descriptor, std::span<const char>(line, length));
  errno = error;
}

}  // namespace console

#endif

// SPDX-License-Identifier: MIT
#include "testing/descriptor.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dialogue_testing {

void Descriptor::close() {
  // The number is set to -1 before the system call, so a repeated close, or the destructor after
  // it, does nothing.
  if (number_ >= 0) {
    ::close(std::exchange(number_, -1));
  }
}

Pipe open_pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Descriptor open_file(const char* path, int flags) {
  Descriptor file(open(path, flags | O_CLOEXEC));
  if (!file) {
    ADD_FAILURE() << "open " << path << ": " << std::strerror(errno);
  }
  return file;
}

Descriptor duplicate(const Descriptor& descriptor) {
  // The flag is set in the same call because a plain dup would leave the copy open across exec.
  Descriptor copy(fcntl(descriptor.get(), F_DUPFD_CLOEXEC, 0));
  if (!copy) {
    ADD_FAILURE() << "F_DUPFD_CLOEXEC: " << std::strerror(errno);
  }
  return copy;
}

void make_non_blocking(const Descriptor& descriptor) {
  // The present flags are read first so that adding O_NONBLOCK keeps the others.
  fcntl(descriptor.get(), F_SETFL, fcntl(descriptor.get(), F_GETFL) | O_NONBLOCK);
}

bool is_non_blocking(const Descriptor& descriptor) {
  // A failed call gives -1, which has every bit set, so the sign is tested before the bit.
  const int flags = fcntl(descriptor.get(), F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

}  // namespace dialogue_testing

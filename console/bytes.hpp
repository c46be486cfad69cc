// SPDX-License-Identifier: MIT
#ifndef CONSOLE_BYTES_HPP
#define CONSOLE_BYTES_HPP

#include <cstddef>
#include <string_view>

// Byte copies and searches as plain loops, in place of the C library's
// memcpy, memset, memchr and strlen. The programs move a few bytes at a time,
// and each string function a program imports costs a symbol binding and a run
// of the resolver that picks its variant for the processor at every start of a
// program bound immediately: more than the loops cost. The product's build keeps
// the compiler from turning the loops back into calls of those functions.
//
// One string function stays: the scanner's memmove of its unread bytes to the
// front of its buffer. A fortified build makes it __memmove_chk, which checks
// the length against the buffer's size and ends the program rather than write
// past it. It is the programs' one fortified call: without it hardening-check
// finds only read and poll, whose fortified forms these calls do not need, and
// reports the programs as not fortified. Measured on the release build (amd64,
// bench/count-instructions), a whole run of fourfunction takes 112,454
// instructions with it and 111,948 with a byte loop in its place.
namespace console {

// Copies `count` bytes to `to`, which does not overlap them.
constexpr void copy_bytes(const char* from, std::size_t count, char* to) {
  for (std::size_t i = 0; i < count; ++i) {
    to[i] = from[i];
  }
}

constexpr void fill_bytes(char* to, std::size_t count, char byte) {
  for (std::size_t i = 0; i < count; ++i) {
    to[i] = byte;
  }
}

// The position of the first `byte` in `text`, or its size if it has none.
constexpr std::size_t find_byte(std::string_view text, char byte) {
  std::size_t at = 0;
  while (at < text.size() && text[at] != byte) {
    ++at;
  }
  return at;
}

// The text of a null-terminated string.
constexpr std::string_view terminated_text(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') {
    ++length;
  }
  return {text, length};
}

}  // namespace console

#endif

// SPDX-License-Identifier: MIT
#ifndef CONSOLE_BYTES_HPP
#define CONSOLE_BYTES_HPP

#include <cstddef>
#include <string_view>

// Byte copies and searches as plain loops, in place of the C library's
// memcpy, memmove, memset, memchr and strlen: the product calls no string
// function. The programs move a few bytes at a time, and each string function a
// program imports costs a symbol binding and a run of the resolver that picks
// its variant for the processor at every start of a program bound immediately:
// more than the loops cost. Measured on the release build when the scanner's
// memmove and memcpy became these loops: a whole run of each program took about
// 1,400 fewer instructions (of 111,000; memmove and its fortified form were no
// longer bound), the dialogue after start-up as many as before, and the
// scanner's benchmark as long. The product's build keeps the compiler from
// turning the loops back into calls of those functions.
namespace console {

// Copies `count` bytes to `to`, first to last: `to` may overlap them only if it
// lies before them.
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

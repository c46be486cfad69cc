// SPDX-License-Identifier: MIT
#ifndef CONSOLE_STANDARD_STREAMS_HPP
#define CONSOLE_STANDARD_STREAMS_HPP

#include <cstddef>
#include <span>
#include <string_view>

// The process's standard descriptors, read and written directly: what is
// available is taken at once, so a read never waits for more than one line of
// a terminal, and nothing is buffered twice. On Windows, a console as standard
// output is switched to UTF-8 while the program runs.
namespace console {

struct StandardInput {
  // Some bytes, as many as are ready; 0 at the end of the input or on an error.
  std::size_t read_some(std::span<char> into);
};

struct StandardOutput {
  // Every byte, or false with errno telling why.
  bool write_all(std::span<const char> bytes);
};

// Writes a diagnostic to standard error, as far as it can.
void write_standard_error(std::string_view text);

}  // namespace console

#endif

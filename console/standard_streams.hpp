// SPDX-License-Identifier: MIT
#ifndef CONSOLE_STANDARD_STREAMS_HPP
#define CONSOLE_STANDARD_STREAMS_HPP

#include <cstddef>
#include <span>
#include <string_view>

#include "console/descriptor_transfers.hpp"

// The process's standard descriptors, read and written directly: what is
// available is taken at once, so a read never waits for more than one line of
// a terminal, and nothing is buffered twice. A descriptor left non-blocking is
// waited for, with its flags left as they are. On Windows, a console as
// standard output is switched to UTF-8 while the program runs, and back on
// every way out, Ctrl-C included.
namespace console {

struct StandardInput {
  // Some bytes, as many as are ready once one is; none at the end of the
  // input; or a failure, with errno telling why. A read that the user
  // interrupted (Ctrl-C at a Windows console) ends the program as the
  // interruption does, with nothing more written.
  Received read_some(std::span<char> into);
};

struct StandardOutput {
  // Every byte, or false with errno telling why.
  bool write_all(std::span<const char> bytes);
};

// Writes "<program>: <what>: <the text of error>\n" to standard error, in one
// write, as far as it can.
void write_diagnostic(std::string_view program, std::string_view what, int error);

// Ends the program at once with STATUS, without flushing or running the exit
// handlers, after giving the console back what the program changed (on
// Windows, its output code page). A coverage build writes its counts first.
[[noreturn]] void end_program(int status);

}  // namespace console

#endif

// SPDX-License-Identifier: MIT
#include "console/dialogue.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/bytes.hpp"
#include "console/scanner.hpp"
#include "console/standard_streams.hpp"

namespace console {

// The program's own name, for its diagnostics; each program's build defines it.
extern const std::string_view program_name;

namespace {

[[noreturn]] void exit_on_write_error() {
  const std::string_view reason = terminated_text(std::strerror(errno));
  write_standard_error(program_name);
  write_standard_error(": write error: ");
  write_standard_error(reason);
  write_standard_error("\n");
  std::_Exit(EXIT_FAILURE);
}

// Standard output; a failure to write it gives status 1.
class Output {
 public:
  constexpr Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Writer<StandardOutput>& writer() { return writer_; }

  void flush() {
    if (!writer_.flush()) {
      exit_on_write_error();
    }
  }

 private:
  Writer<StandardOutput> writer_{StandardOutput{}};
};

constinit Output output;

// Flushes standard output at exit. As a destructor function rather than the
// destructor of `output`, it needs no registration with the C library at start,
// one imported function fewer to bind.
[[gnu::destructor]] void flush_output_at_exit() {
  output.flush();
}

constinit Scanner<StandardInput> input{StandardInput{}};

}  // namespace

void write_arguments(std::string_view text, std::span<const Argument> arguments) {
  output.writer().write_template(text, arguments);
}

void write_line(std::string_view text) {
  output.writer().write_text(text);
  output.writer().write_text("\n");
}

void write_char(char byte) {
  output.writer().write_text({&byte, 1});
}

int read_int(InputConversion conversion) {
  output.flush();
  return conversion == InputConversion::integer ? input.read_integer() : input.read_decimal();
}

float read_float() {
  output.flush();
  return input.read_real();
}

char read_char() {
  output.flush();
  return input.read_byte();
}

}  // namespace console

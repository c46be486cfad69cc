// SPDX-License-Identifier: MIT
#include "console/dialogue.hpp"

#include <cerrno>
#include <cstdlib>

#include "console/scanner.hpp"
#include "console/standard_streams.hpp"

namespace console {

// The program's own name, for its diagnostics; each program's build defines it.
extern const std::string_view program_name;

namespace {

[[noreturn]] void exit_on_write_error() {
  write_diagnostic(program_name, "write error", errno);
  end_program(EXIT_FAILURE);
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

// The reason goes out, and the dialogue ends there with status 1: nothing is
// computed from the zeros a failed read would give. What was written before
// has gone out already, since every read follows a flush.
[[noreturn]] void exit_on_read_error() {
  write_diagnostic(program_name, "read error", errno);
  end_program(EXIT_FAILURE);
}

// Standard input as the scanner takes it: the end of the input reads as zeros,
// and a read error ends the program.
struct Input {
  std::size_t read_some(std::span<char> into) {
    const Received received = StandardInput{}.read_some(into);
    if (received.failed) {
      exit_on_read_error();
    }
    return received.count;
  }
};

constinit Scanner<Input> input{Input{}};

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

int read_int(Conversion<int> conversion) {
  output.flush();
  return conversion.conversion() == InputConversion::integer ? input.read_integer()
                                                             : input.read_decimal();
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

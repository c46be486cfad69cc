// SPDX-License-Identifier: MIT
#ifndef CONSOLE_DIALOGUE_HPP
#define CONSOLE_DIALOGUE_HPP

#include <string_view>
#include <type_traits>

#include "console/templates.hpp"
#include "console/writer.hpp"

// The dialogue operations every program talks to its user with, on standard
// input and standard output. Output is buffered and always flushed before a
// read waits for input and when the program ends. If standard output cannot be
// written, the program reports "<program>: write error: <reason>" on standard
// error and exits with status 1; if standard input cannot be read, it flushes
// its output, reports "<program>: read error: <reason>" and exits with status
// 1. The end of the input is no error: every read after it gives 0.
namespace console {

void write_arguments(std::string_view text, std::span<const Argument> arguments);

// write: the template with each conversion replaced by the next value.
template <typename... Values>
void write(Template<std::type_identity_t<Values>...> text, Values... values) {
  const Argument arguments[sizeof...(Values) + 1] = {values..., Argument{0}};
  write_arguments(text.text(), std::span(arguments, sizeof...(Values)));
}

// write line: the text, then a newline.
void write_line(std::string_view text);

// write character: one byte.
void write_char(char byte);

// The reads behind `read`. An int's conversion is "%d" or "%i", checked when
// it is made: read_int refuses any other when it is compiled.
int read_int(Conversion<int> conversion);
float read_float();
char read_char();

// read: one value with one conversion; a read that finds no number gives 0.
template <typename Value>
Value read(Conversion<std::type_identity_t<Value>> conversion) {
  if constexpr (std::same_as<Value, int>) {
    return read_int(conversion);
  } else if constexpr (std::same_as<Value, float>) {
    return read_float();
  } else {
    return read_char();
  }
}

}  // namespace console

#endif

// SPDX-License-Identifier: MIT
#ifndef CONSOLE_WRITER_HPP
#define CONSOLE_WRITER_HPP

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string_view>

#include "console/bytes.hpp"
#include "console/fixed_point.hpp"
#include "console/templates.hpp"

namespace console {

// Where a writer's bytes go: `write_all` writes every byte, or returns false.
template <typename Sink>
concept ByteSink = requires(Sink& sink, std::span<const char> bytes) {
  { sink.write_all(bytes) } -> std::same_as<bool>;
};

// One value handed to a write template; its conversion says which member counts.
struct Argument {
  constexpr Argument(int value) : integer(value) {}     // NOLINT: implicit by design
  constexpr Argument(char value) : character(value) {}  // NOLINT
  constexpr Argument(double value) : real(value) {}     // NOLINT

  int integer = 0;
  char character = '\0';
  double real = 0.0;
};

// Writes "-2147483648" to "2147483647" into `out`; returns the length.
std::size_t format_decimal(int value, std::span<char, 11> out);

// Collects output in a buffer and hands it to the sink when it is full or when
// flushed. After the sink has failed once, everything else is dropped and every
// flush reports the failure.
template <ByteSink Sink>
class Writer {
 public:
  constexpr explicit Writer(Sink sink) : sink_(sink) {}

  void write_text(std::string_view text) {
    while (!text.empty()) {
      if (used_ == buffer_.size() && !flush()) {
        return;
      }
      const std::size_t length = std::min(text.size(), buffer_.size() - used_);
      copy_bytes(text.data(), length, buffer_.data() + used_);
      used_ += length;
      text.remove_prefix(length);
    }
  }

  // Writes `text` with its conversions replaced by `arguments`, in order. The
  // template has been checked against the arguments when it was made.
  void write_template(std::string_view text, std::span<const Argument> arguments) {
    for (const Argument& argument : arguments) {
      const std::size_t at = find_byte(text, '%');
      write_text({text.data(), at});
      text.remove_prefix(at);
      const SpelledConversion spelled = spelled_conversion(text);
      write_value(spelled.conversion, argument);
      text.remove_prefix(spelled.length);
    }
    write_text(text);
  }

  // Hands everything buffered to the sink; false if the sink has ever failed.
  bool flush() {
    if (failed_) {
      return false;
    }
    failed_ = used_ != 0 && !sink_.write_all(std::span(buffer_.data(), used_));
    used_ = 0;
    return !failed_;
  }

 private:
  void write_value(OutputConversion conversion, const Argument& argument) {
    switch (conversion) {
      case OutputConversion::integer: {
        std::array<char, 11> digits;
        write_text({digits.data(), format_decimal(argument.integer, digits)});
        return;
      }
      case OutputConversion::character:
        write_text({&argument.character, 1});
        return;
      case OutputConversion::fixed_point_2:
      case OutputConversion::fixed_point_3: {
        const int precision = conversion == OutputConversion::fixed_point_2 ? 2 : 3;
        std::array<char, max_fixed_point_length> text;
        write_text({text.data(), format_fixed_point(argument.real, precision, text)});
        return;
      }
    }
  }

  Sink sink_;
  std::array<char, 4096> buffer_{};
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace console

#endif

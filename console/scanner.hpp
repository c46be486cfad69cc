#ifndef CONSOLE_SCANNER_HPP
#define CONSOLE_SCANNER_HPP

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "console/nearest_float.hpp"

namespace console {

// Where a scanner takes its bytes from: `read_some` stores at least one byte
// and returns how many, or returns 0 at the end of the input. It waits for no
// more than the first byte, so that a line typed at a terminal is taken at once.
template <typename Source>
concept ByteSource = requires(Source& source, std::span<char> into) {
  { source.read_some(into) } -> std::same_as<std::size_t>;
};

// Reads the values of the four input conversions from a byte source.
//
// Each read takes the longest prefix of the input that is a complete number of
// its conversion and leaves every byte after it unread for the next read. A
// read that finds no number consumes only the white space it skipped and gives
// zero. Integers wrap modulo 2^32, as the programs' arithmetic does. Memory is
// one fixed buffer, however long the input.
template <ByteSource Source>
class Scanner {
 public:
  constexpr explicit Scanner(Source source) : source_(source) {}

  // "%d": an optionally signed decimal integer.
  std::int32_t read_decimal() {
    skip_white_space();
    const std::size_t sign_length = sign_at(0) != 0 ? 1 : 0;
    if (!is_digit(peek(sign_length), 10)) {
      return 0;
    }
    return read_digits(10, sign_length);
  }

  // "%i": an optionally signed integer whose prefix chooses the base: 0x or 0X
  // hexadecimal, a leading 0 octal, otherwise decimal.
  std::int32_t read_integer() {
    skip_white_space();
    const std::size_t sign_length = sign_at(0) != 0 ? 1 : 0;
    const int first = peek(sign_length);
    if (!is_digit(first, 10)) {
      return 0;
    }
    if (first != '0') {
      return read_digits(10, sign_length);
    }
    const int second = peek(sign_length + 1);
    if ((second == 'x' || second == 'X') && is_digit(peek(sign_length + 2), 16)) {
      return read_digits(16, sign_length + 2);
    }
    // A lone 0, or 0 followed by octal digits; 0x without a hex digit reads 0.
    return read_digits(8, sign_length);
  }

  // "%f": an optionally signed decimal real with an optional point, fraction
  // and exponent, as the nearest single-precision value.
  float read_real() {
    skip_white_space();
    DecimalNumber number;
    const int sign = sign_at(0);
    number.negative = sign == '-';
    const std::size_t sign_length = sign != 0 ? 1 : 0;
    const int first = peek(sign_length);
    const bool starts_with_point = first == '.' && is_digit(peek(sign_length + 1), 10);
    if (!is_digit(first, 10) && !starts_with_point) {
      return 0.0F;
    }
    consume(sign_length);

    std::int64_t dropped_integer_digits = 0;
    collect_significand([&] { ++dropped_integer_digits; }, number, 0);
    std::int64_t kept_fraction_digits = 0;
    if (peek(0) == '.') {
      consume(1);
      collect_significand([] {}, number, &kept_fraction_digits);
    }
    number.exponent = saturating_add(dropped_integer_digits - kept_fraction_digits, read_exponent());
    return nearest_float(number);
  }

  // "%c": the very next byte, white space included; byte 0 at the end.
  char read_byte() {
    const int next = peek(0);
    if (next == end_of_input) {
      return '\0';
    }
    consume(1);
    return static_cast<char>(next);
  }

 private:
  static constexpr int end_of_input = -1;
  static constexpr std::size_t buffer_size = 64 * 1024;
  // Exponents are counted only this far; any larger one is out of range anyway.
  static constexpr std::int64_t exponent_limit = std::int64_t{1} << 60;

  static constexpr bool is_white_space(int byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
  }

  static constexpr int digit_value(int byte) {
    if (byte >= '0' && byte <= '9') {
      return byte - '0';
    }
    if (byte >= 'a' && byte <= 'f') {
      return byte - 'a' + 10;
    }
    if (byte >= 'A' && byte <= 'F') {
      return byte - 'A' + 10;
    }
    return 16;
  }

  static constexpr bool is_digit(int byte, int base) { return digit_value(byte) < base; }

  static constexpr std::int64_t saturating_add(std::int64_t left, std::int64_t right) {
    const std::int64_t sum = left + right;  // each is within +-2^61
    return sum > exponent_limit ? exponent_limit : (sum < -exponent_limit ? -exponent_limit : sum);
  }

  // The sign byte at `ahead`, or 0 when there is none.
  int sign_at(std::size_t ahead) {
    const int byte = peek(ahead);
    return byte == '-' || byte == '+' ? byte : 0;
  }

  // Digits of `base` after `skipped` bytes (a sign, a 0x prefix); the sign, if
  // any, is the first byte. The value wraps modulo 2^32.
  std::int32_t read_digits(int base, std::size_t skipped) {
    const bool negative = peek(0) == '-';
    consume(skipped);
    std::uint32_t magnitude = 0;
    for (int byte = peek(0); is_digit(byte, base); byte = peek(0)) {
      magnitude = magnitude * static_cast<std::uint32_t>(base) +
                  static_cast<std::uint32_t>(digit_value(byte));
      consume(1);
    }
    return static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
  }

  // Appends decimal digits to `number`, leading zeros left out. Digits beyond
  // its capacity are counted by `on_dropped` and only their being nonzero is
  // kept. Each kept digit after the point is counted in `kept_fraction_digits`,
  // and so is each leading zero there, since it shifts the digits that follow.
  template <typename OnDropped>
  void collect_significand(OnDropped on_dropped, DecimalNumber& number,
                           std::int64_t* kept_fraction_digits) {
    for (int byte = peek(0); is_digit(byte, 10); byte = peek(0)) {
      const auto digit = static_cast<std::uint8_t>(byte - '0');
      if (number.digit_count == 0 && digit == 0) {
        if (kept_fraction_digits != nullptr) {
          ++*kept_fraction_digits;
        }
      } else if (number.digit_count < DecimalNumber::max_digits) {
        number.digits[number.digit_count++] = digit;
        if (kept_fraction_digits != nullptr) {
          ++*kept_fraction_digits;
        }
      } else {
        number.more_nonzero_digits = number.more_nonzero_digits || digit != 0;
        on_dropped();
      }
      consume(1);
    }
  }

  // An exponent part, e or E with an optional sign and at least one digit;
  // without a digit nothing of it is consumed and the exponent is 0.
  std::int64_t read_exponent() {
    const int marker = peek(0);
    if (marker != 'e' && marker != 'E') {
      return 0;
    }
    const int sign = sign_at(1);
    const std::size_t prefix_length = sign != 0 ? 2 : 1;
    if (!is_digit(peek(prefix_length), 10)) {
      return 0;
    }
    consume(prefix_length);
    std::int64_t exponent = 0;
    for (int byte = peek(0); is_digit(byte, 10); byte = peek(0)) {
      exponent = exponent < exponent_limit / 10 ? exponent * 10 + (byte - '0') : exponent_limit;
      consume(1);
    }
    return sign == '-' ? -exponent : exponent;
  }

  void skip_white_space() {
    while (true) {
      while (begin_ < end_ && is_white_space(buffer_[begin_])) {
        ++begin_;
      }
      if (begin_ < end_ || !refill()) {
        return;
      }
    }
  }

  // The byte `ahead` places after the next unread one, reading more input
  // only when the buffer does not hold it yet.
  int peek(std::size_t ahead) {
    while (end_ - begin_ <= ahead) {
      if (!refill()) {
        return end_of_input;
      }
    }
    return static_cast<unsigned char>(buffer_[begin_ + ahead]);
  }

  void consume(std::size_t count) { begin_ += count; }

  // Moves the unread bytes to the front and reads more after them; false at
  // the end of the input. A read looks at most a few bytes ahead, so the
  // bytes moved are few.
  bool refill() {
    if (at_end_) {
      return false;
    }
    const std::size_t unread = end_ - begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
    begin_ = 0;
    end_ = unread;
    const std::size_t received = source_.read_some(std::span(buffer_).subspan(end_));
    at_end_ = received == 0;
    end_ += received;
    return !at_end_;
  }

  Source source_;
  std::array<char, buffer_size> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
};

}  // namespace console

#endif

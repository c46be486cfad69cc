// SPDX-License-Identifier: MIT
#ifndef CONSOLE_SCANNER_HPP
#define CONSOLE_SCANNER_HPP

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "console/bytes.hpp"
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
    collect_significand([&](std::int64_t count) { dropped_integer_digits += count; }, number, 0);
    std::int64_t kept_fraction_digits = 0;
    if (peek(0) == '.') {
      consume(1);
      collect_significand([](std::int64_t) {}, number, &kept_fraction_digits);
    }
    number.exponent =
        saturating_add(dropped_integer_digits - kept_fraction_digits, read_exponent());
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

  // Long runs of white space or digits are tested a block of 16 bytes at a
  // time instead of byte by byte: with SSE2, which every x86-64 processor has,
  // in a few vector instructions, elsewhere in a plain loop.
  static constexpr std::size_t block_size = 16;

  enum class Run { white_space, digits, zeros };

#if defined(__SSE2__) || defined(_M_X64)
  // 0xFF in each byte of `bytes` that lies in [low, high], else 0.
  static __m128i bytes_within(__m128i bytes, char low, char high) {
    const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(high - low));
    return _mm_cmpeq_epi8(_mm_min_epu8(offsets, limit), offsets);
  }

  bool block_is(Run run, std::size_t at) const {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer_.data() + at));
    __m128i matches = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'));  // Run::zeros
    if (run == Run::white_space) {
      matches =
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), bytes_within(bytes, '\t', '\r'));
    } else if (run == Run::digits) {
      matches = bytes_within(bytes, '0', '9');
    }
    return _mm_movemask_epi8(matches) == 0xFFFF;
  }
#else
  bool block_is(Run run, std::size_t at) const {
    for (std::size_t offset = 0; offset != block_size; ++offset) {
      const int byte = static_cast<unsigned char>(buffer_[at + offset]);
      const bool matches = run == Run::white_space ? is_white_space(byte)
                           : run == Run::digits    ? is_digit(byte, 10)
                                                   : byte == '0';
      if (!matches) {
        return false;
      }
    }
    return true;
  }
#endif

  // Where, from the next unread byte on, the first buffered block that is not
  // all of `run` begins, or fewer than 16 bytes are left.
  std::size_t end_of_blocks(Run run) const {
    std::size_t at = begin_;
    while (end_ - at >= block_size && block_is(run, at)) {
      at += block_size;
    }
    return at;
  }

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
    while (true) {
      if (base == 10) {
        // 10^16 modulo 2^32, for a block of 16 digits.
        const auto block_scale = static_cast<std::uint32_t>(10'000'000'000'000'000U);
        const std::size_t blocks_end = end_of_blocks(Run::digits);
        for (std::size_t at = begin_; at != blocks_end; at += block_size) {
          magnitude = magnitude * block_scale + eight_digits_value(at) * 100'000'000U +
                      eight_digits_value(at + 8);
        }
        begin_ = blocks_end;
      }
      const int byte = peek(0);
      if (!is_digit(byte, base)) {
        break;
      }
      magnitude = magnitude * static_cast<std::uint32_t>(base) +
                  static_cast<std::uint32_t>(digit_value(byte));
      consume(1);
    }
    return static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
  }

  // The eight decimal digits from `at`, the first the most significant. They
  // are combined in one 64-bit word, the first digit in the low byte: into
  // pairs, then quadruples, then the eight, each step a multiplication or two.
  std::uint32_t eight_digits_value(std::size_t at) const {
    // Spelled out rather than as a loop, the word is one load for GCC and Clang
    // (and a byte swap on a big-endian target).
    const auto digit = [digits = buffer_.data() + at](int index) {
      return std::uint64_t{static_cast<unsigned char>(digits[index])} << (8 * index);
    };
    std::uint64_t word =
        digit(0) | digit(1) | digit(2) | digit(3) | digit(4) | digit(5) | digit(6) | digit(7);
    word -= 0x3030303030303030U;      // each byte a digit d0 (low) .. d7
    word = word * 10U + (word >> 8);  // bytes 0, 2, 4, 6: 10 d0 + d1, 10 d2 + d3, ...
    const std::uint64_t pairs = 0x000000FF000000FFU;  // bytes 0 and 4
    word = ((word & pairs) * (100U + (1'000'000ULL << 32)) +
            ((word >> 16) & pairs) * (1U + (10'000ULL << 32))) >>
           32;
    return static_cast<std::uint32_t>(word);
  }

  // Appends decimal digits to `number`, leading zeros left out. Digits beyond
  // its capacity are counted by `on_dropped` and only their being nonzero is
  // kept. Each kept digit after the point is counted in `kept_fraction_digits`,
  // and so is each leading zero there, since it shifts the digits that follow.
  template <typename OnDropped>
  void collect_significand(OnDropped on_dropped, DecimalNumber& number,
                           std::int64_t* kept_fraction_digits) {
    while (true) {
      skip_uncollected_blocks(on_dropped, number, kept_fraction_digits);
      const int byte = peek(0);
      if (!is_digit(byte, 10)) {
        return;
      }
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
        on_dropped(1);
      }
      consume(1);
    }
  }

  // Whole blocks of digits that only change counts: leading zeros, and digits
  // beyond the capacity of `number`.
  template <typename OnDropped>
  void skip_uncollected_blocks(OnDropped on_dropped, DecimalNumber& number,
                               std::int64_t* kept_fraction_digits) {
    if (number.digit_count == 0) {
      const std::size_t zeros_end = end_of_blocks(Run::zeros);
      if (kept_fraction_digits != nullptr) {
        *kept_fraction_digits += static_cast<std::int64_t>(zeros_end - begin_);
      }
      begin_ = zeros_end;
    } else if (number.digit_count == DecimalNumber::max_digits) {
      const std::size_t digits_end = end_of_blocks(Run::digits);
      // Zeros stop before digits_end exactly when a dropped digit is nonzero.
      number.more_nonzero_digits =
          number.more_nonzero_digits || end_of_blocks(Run::zeros) != digits_end;
      on_dropped(static_cast<std::int64_t>(digits_end - begin_));
      begin_ = digits_end;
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
      begin_ = end_of_blocks(Run::white_space);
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

  void consume(std::size_t count) {
    begin_ += count;
  }

  // Moves the unread bytes to the front and reads more after them; false at
  // the end of the input. A read looks at most a few bytes ahead, so the
  // bytes moved are few. Out of line, as it runs once per system call: inlined
  // in every read, it made each program about 2.8 KB longer, and the copies
  // where the compiler saw the length fit imported the unchecked memmove too.
  [[gnu::noinline]] bool refill() {
    if (at_end_) {
      return false;
    }
    const std::size_t unread = end_ - begin_;
    // The product's one string function (console/bytes.hpp says why): a
    // fortified build checks the length against the buffer's size here.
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

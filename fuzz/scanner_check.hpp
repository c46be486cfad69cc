// SPDX-License-Identifier: MIT
#ifndef FUZZ_SCANNER_CHECK_HPP
#define FUZZ_SCANNER_CHECK_HPP

// What every scanner fuzz target checks. The fuzz bytes choose the sizes of
// the pieces the input arrives in (so numbers meet the end of the scanner's
// buffer everywhere), the reads of a sequence, and the input itself. Each read
// is compared with a reference reading of the same text, cross-checked against
// the C library's strtol and strtof wherever their grammar is the scanner's,
// and at the end the scanner must hold exactly the unread rest of the input.

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "console/scanner.hpp"

namespace fuzzing {

enum class Read { decimal, integer, real, byte };

// Hands out the input in pieces, their sizes taken in turn from `pieces`; a
// size of 0, or no sizes at all, means as much as fits.
struct PieceSource {
  std::string_view input;
  std::span<const std::uint8_t> pieces;
  std::size_t next_piece = 0;

  std::size_t read_some(std::span<char> into) {
    std::size_t wanted = into.size();
    if (!pieces.empty()) {
      const std::size_t size = pieces[next_piece++ % pieces.size()];
      wanted = size == 0 ? into.size() : std::min(size, into.size());
    }
    const std::size_t length = std::min(wanted, input.size());
    std::memcpy(into.data(), input.data(), length);
    input.remove_prefix(length);
    return length;
  }
};

using FuzzScanner = console::Scanner<PieceSource>;

// The fuzz bytes taken apart from the front.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  // A count byte, then that many bytes (count modulo `limit`).
  std::span<const std::uint8_t> take_counted(std::size_t limit) {
    if (bytes_.empty()) {
      return {};
    }
    const std::size_t count = std::min<std::size_t>(bytes_[0] % limit, bytes_.size() - 1);
    const auto taken = bytes_.subspan(1, count);
    bytes_ = bytes_.subspan(1 + count);
    return taken;
  }

  std::string_view rest() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

inline const char* read_name(Read read) {
  switch (read) {
    case Read::decimal:
      return "%d";
    case Read::integer:
      return "%i";
    case Read::real:
      return "%f";
    case Read::byte:
      return "%c";
  }
  return "?";
}

[[noreturn]] inline void fail(const char* what, Read read, std::size_t position,
                              std::uint32_t expected, std::uint32_t actual) {
  std::fprintf(stderr, "%s: %s at input position %zu: expected 0x%08x, got 0x%08x\n", what,
               read_name(read), position, expected, actual);
  std::abort();
}

[[noreturn]] inline void fail(const char* what, std::size_t expected, std::size_t actual) {
  std::fprintf(stderr, "%s: expected %zu, got %zu\n", what, expected, actual);
  std::abort();
}

// What a read must do with `text`: how many bytes it consumes and the bits of
// the value it gives (an int32_t or a float).
struct Expected {
  std::size_t consumed;
  std::uint32_t value;
};

constexpr bool is_white_space(char byte) {
  return std::string_view(" \t\n\v\f\r").find(byte) != std::string_view::npos;
}

constexpr int digit_value(char byte) {
  if (byte >= '0' && byte <= '9') {
    return byte - '0';
  }
  if (byte >= 'a' && byte <= 'z') {
    return byte - 'a' + 10;
  }
  if (byte >= 'A' && byte <= 'Z') {
    return byte - 'A' + 10;
  }
  return 36;
}

inline std::size_t count_digits(std::string_view text, std::size_t from, int base) {
  std::size_t end = from;
  while (end < text.size() && digit_value(text[end]) < base) {
    ++end;
  }
  return end - from;
}

inline std::size_t sign_length(std::string_view text) {
  return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

// The digits modulo 2^32, seven digits at a time, in 64 bits: a different road
// to the same value than the scanner's digit-by-digit wrap.
inline std::uint32_t wrapped_value(std::string_view digits, int base) {
  const std::uint64_t modulus = std::uint64_t{1} << 32;
  std::uint64_t value = 0;
  while (!digits.empty()) {
    const std::size_t length = std::min<std::size_t>(digits.size(), 7);
    std::uint64_t chunk = 0;
    std::uint64_t scale = 1;
    for (std::size_t at = 0; at != length; ++at) {
      chunk = chunk * static_cast<std::uint64_t>(base) +
              static_cast<std::uint64_t>(digit_value(digits[at]));
      scale *= static_cast<std::uint64_t>(base);
    }
    value = (value * (scale % modulus) + chunk) % modulus;
    digits.remove_prefix(length);
  }
  return static_cast<std::uint32_t>(value);
}

// A copy of the text from `from` on, NUL-terminated, for the C library; no
// number the C library reads here is longer than `length` plus a few bytes.
inline std::string c_text(std::string_view text, std::size_t from, std::size_t length) {
  const std::string_view part = text.substr(from, length + 64);
  return std::string(part.substr(0, part.find('\0')));
}

// "%d" and "%i": the longest signed integer of the base the prefix chooses;
// its value modulo 2^32 must be strtol's wherever strtol does not overflow.
inline Expected expect_integer(std::string_view text, std::size_t skipped,
                               bool prefix_chooses_base) {
  const std::string_view number = text.substr(skipped);
  const std::size_t sign = sign_length(number);
  int base = 10;
  std::size_t prefix = 0;
  if (prefix_chooses_base && number.substr(sign, 1) == "0") {
    const bool hexadecimal = number.size() > sign + 2 && (number[sign + 1] | 0x20) == 'x' &&
                             digit_value(number[sign + 2]) < 16;
    base = hexadecimal ? 16 : 8;
    prefix = hexadecimal ? 2 : 0;
  }
  const std::size_t digits = count_digits(number, sign + prefix, base);
  if (digits == 0) {
    return {skipped, 0};
  }
  const std::size_t length = sign + prefix + digits;
  std::uint32_t value = wrapped_value(number.substr(sign + prefix, digits), base);
  if (number[0] == '-') {
    value = 0U - value;
  }

  const std::string copy = c_text(text, skipped, length);
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(copy.c_str(), &end, prefix_chooses_base ? 0 : 10);
  const auto parsed_length = static_cast<std::size_t>(end - copy.c_str());
  if (parsed_length != length) {
    fail("reference number length differs from strtol's", parsed_length, length);
  }
  if (errno != ERANGE && static_cast<std::uint32_t>(static_cast<unsigned long>(parsed)) != value) {
    fail("reference value differs from strtol's", static_cast<std::size_t>(parsed), value);
  }
  return {skipped + length, value};
}

// "%f": the longest decimal real, at least one digit with an optional point
// and an optional complete exponent; its value is strtof's on the same text.
inline Expected expect_real(std::string_view text, std::size_t skipped) {
  const std::string_view number = text.substr(skipped);
  const std::size_t sign = sign_length(number);
  const std::size_t integer_digits = count_digits(number, sign, 10);
  std::size_t length = sign + integer_digits;
  if (number.substr(length, 1) == ".") {
    const std::size_t fraction_digits = count_digits(number, length + 1, 10);
    if (integer_digits + fraction_digits != 0) {
      length += 1 + fraction_digits;
    }
  }
  if (length == sign) {
    return {skipped, 0};
  }
  if (number.size() > length && (number[length] | 0x20) == 'e') {
    const std::size_t exponent_sign = sign_length(number.substr(length + 1));
    const std::size_t exponent_digits = count_digits(number, length + 1 + exponent_sign, 10);
    if (exponent_digits != 0) {
      length += 1 + exponent_sign + exponent_digits;
    }
  }

  const std::string copy = c_text(text, skipped, length);
  char* end = nullptr;
  const float value = std::strtof(std::string(copy, 0, length).c_str(), &end);
  // strtof also reads inf, nan and hexadecimal reals: only where the text
  // starts as none of them must it stop where the scanner stops.
  const char first = number.size() > sign ? static_cast<char>(number[sign] | 0x20) : '\0';
  const bool wider_grammar =
      first == 'i' || first == 'n' ||
      (first == '0' && number.size() > sign + 1 && (number[sign + 1] | 0x20) == 'x');
  if (!wider_grammar) {
    std::strtof(copy.c_str(), &end);
    const auto parsed_length = static_cast<std::size_t>(end - copy.c_str());
    if (parsed_length != length) {
      fail("reference number length differs from strtof's", parsed_length, length);
    }
  }
  return {skipped + length, std::bit_cast<std::uint32_t>(value)};
}

inline Expected expect(Read read, std::string_view text) {
  if (read == Read::byte) {
    return text.empty() ? Expected{0, 0} : Expected{1, static_cast<unsigned char>(text[0])};
  }
  std::size_t skipped = 0;
  while (skipped < text.size() && is_white_space(text[skipped])) {
    ++skipped;
  }
  if (read == Read::real) {
    return expect_real(text, skipped);
  }
  return expect_integer(text, skipped, read == Read::integer);
}

inline std::uint32_t perform(FuzzScanner& scanner, Read read) {
  switch (read) {
    case Read::decimal:
      return static_cast<std::uint32_t>(scanner.read_decimal());
    case Read::integer:
      return static_cast<std::uint32_t>(scanner.read_integer());
    case Read::real:
      return std::bit_cast<std::uint32_t>(scanner.read_real());
    case Read::byte:
      return static_cast<unsigned char>(scanner.read_byte());
  }
  return 0;
}

// One read, checked against its reference; returns the bytes it consumed.
inline std::size_t check_read(FuzzScanner& scanner, Read read, std::string_view input,
                              std::size_t position) {
  const Expected expected = expect(read, input.substr(position));
  const std::uint32_t actual = perform(scanner, read);
  if (actual != expected.value) {
    fail("value differs", read, position, expected.value, actual);
  }
  return expected.consumed;
}

// The scanner must give exactly `rest`, byte by byte, and then the end of the
// input. Reads consume no NUL bytes, so a scanner that consumed too much or
// too little shows here, though "%c" gives byte 0 both for a NUL byte and at
// the end.
inline void check_unread_rest(FuzzScanner& scanner, std::string_view rest) {
  for (std::size_t at = 0; at != rest.size(); ++at) {
    const auto expected = static_cast<unsigned char>(rest[at]);
    const auto actual = static_cast<unsigned char>(scanner.read_byte());
    if (actual != expected) {
      fail("unread rest differs", Read::byte, at, expected, actual);
    }
  }
  if (scanner.read_byte() != '\0' || scanner.read_decimal() != 0) {
    fail("input continues after its end", rest.size(), rest.size() + 1);
  }
}

// The fuzz target of one conversion: the same read over and over, until one
// consumes nothing, then the unread rest.
inline int check_one_conversion(Read read, const std::uint8_t* data, std::size_t size) {
  FuzzBytes bytes(data, size);
  const auto pieces = bytes.take_counted(8);
  const std::string_view input = bytes.rest();
  FuzzScanner scanner(PieceSource{input, pieces});
  std::size_t position = 0;
  while (true) {
    const std::size_t consumed = check_read(scanner, read, input, position);
    if (consumed == 0) {
      break;
    }
    position += consumed;
  }
  check_unread_rest(scanner, input.substr(position));
  return 0;
}

// The fuzz target of mixed reads over one input, each chosen by one byte.
inline int check_sequence(const std::uint8_t* data, std::size_t size) {
  FuzzBytes bytes(data, size);
  const auto pieces = bytes.take_counted(8);
  const auto reads = bytes.take_counted(32);
  const std::string_view input = bytes.rest();
  FuzzScanner scanner(PieceSource{input, pieces});
  std::size_t position = 0;
  for (const std::uint8_t choice : reads) {
    position += check_read(scanner, static_cast<Read>(choice % 4), input, position);
  }
  check_unread_rest(scanner, input.substr(position));
  return 0;
}

}  // namespace fuzzing

#endif

// SPDX-License-Identifier: MIT
#include "console/fixed_point.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "console/bytes.hpp"

namespace console {
namespace {

// An unsigned integer below 2^128 as two 64-bit halves, with the few operations
// the formatting needs. Compilers for 32-bit targets have no 128-bit integer
// type, and one portable path is tested alike on every target.
struct UInt128 {
  std::uint64_t high;
  std::uint64_t low;
};

// factor * small_factor, for small_factor below 2^32.
constexpr UInt128 multiply(std::uint64_t factor, std::uint32_t small_factor) {
  const std::uint64_t low_product = (factor & 0xFFFF'FFFF) * small_factor;
  const std::uint64_t high_product = (factor >> 32) * small_factor;
  const std::uint64_t low = low_product + (high_product << 32);
  return {(high_product >> 32) + (low < low_product ? 1U : 0U), low};
}

// The low 64 bits of value >> bits, for bits below 128.
constexpr std::uint64_t shifted_right(UInt128 value, int bits) {
  if (bits >= 64) {
    return value.high >> (bits - 64);
  }
  return bits == 0 ? value.low : value.low >> bits | value.high << (64 - bits);
}

// Whether the bits of `value` below bit `bits` (below 128) are all zero.
constexpr bool zero_below(UInt128 value, int bits) {
  if (bits >= 64) {
    return value.low == 0 && (value.high & ((std::uint64_t{1} << (bits - 64)) - 1)) == 0;
  }
  return (value.low & ((std::uint64_t{1} << bits) - 1)) == 0;
}

constexpr int max_precision = 9;

// 10^0 .. 10^19, every power of ten that fits in 64 bits.
constexpr auto powers_of_ten = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// "00", "01", ..., "99" back to back, to write two digits per division.
constexpr auto digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Number of decimal digits of `value`, at least one.
std::size_t decimal_length(std::uint64_t value) {
  std::size_t length = 1;
  while (length < powers_of_ten.size() && value >= powers_of_ten[length]) {
    ++length;
  }
  return length;
}

// Writes the low `count` decimal digits of `value` at `out`, with leading zeros
// if it has fewer, and returns the end.
char* write_digits(char* out, std::uint64_t value, std::size_t count) {
  char* const end = out + count;
  char* cursor = end;
  for (; count >= 2; count -= 2) {
    cursor -= 2;
    copy_bytes(&digit_pairs[2 * static_cast<std::size_t>(value % 100)], 2, cursor);
    value /= 100;
  }
  if (count == 1) {
    *--cursor = static_cast<char>('0' + value % 10);
  }
  return end;
}

char* write_text(char* out, std::string_view text) {
  copy_bytes(text.data(), text.size(), out);
  return out + text.size();
}

// Writes the decimal digits of mantissa * 2^exponent, an integer below 2^1024,
// and returns the end. Used when it does not fit in 64 bits.
char* write_big_integer(char* out, std::uint64_t mantissa, int exponent) {
  // The integer as 32-bit words, least significant first.
  constexpr std::size_t word_count = 1024 / 32;
  std::array<std::uint32_t, word_count> words{};
  const auto lowest_word = static_cast<std::size_t>(exponent / 32);
  const UInt128 shifted = multiply(mantissa, std::uint32_t{1} << (exponent % 32));  // three words
  std::size_t used = lowest_word;
  for (int part = 0; part < 3 && used < word_count; ++part, ++used) {
    words[used] = static_cast<std::uint32_t>(shifted_right(shifted, 32 * part));
  }

  // Peel off groups of nine digits, least significant first.
  constexpr std::uint32_t group_base = 1'000'000'000;
  std::array<std::uint32_t, 35> groups{};  // 309 digits at most
  std::size_t group_count = 0;
  while (used > 0) {
    if (words[used - 1] == 0) {
      --used;
      continue;
    }
    std::uint64_t remainder = 0;
    for (std::size_t i = used; i-- > 0;) {
      const std::uint64_t dividend = (remainder << 32) | words[i];
      words[i] = static_cast<std::uint32_t>(dividend / group_base);
      remainder = dividend % group_base;
    }
    groups[group_count++] = static_cast<std::uint32_t>(remainder);
  }

  // The leading group without zero padding, the others with nine digits each.
  out = write_digits(out, groups[group_count - 1], decimal_length(groups[group_count - 1]));
  for (std::size_t i = group_count - 1; i-- > 0;) {
    out = write_digits(out, groups[i], 9);
  }
  return out;
}

}  // namespace

std::size_t format_fixed_point(double value, int precision,
                               std::span<char, max_fixed_point_length> out) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t stored_mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  char* cursor = out.data();

  if (biased_exponent == 0x7ff) {
    if (stored_mantissa != 0) {
      cursor = write_text(cursor, "nan");
    } else {
      cursor = write_text(cursor, negative ? "-inf" : "inf");
    }
    return static_cast<std::size_t>(cursor - out.data());
  }

  // |value| = mantissa * 2^exponent exactly, mantissa below 2^53.
  const std::uint64_t mantissa =
      biased_exponent == 0 ? stored_mantissa : stored_mantissa | (std::uint64_t{1} << 52);
  const int exponent = (biased_exponent == 0 ? 1 : biased_exponent) - 1075;
  // Out-of-range precisions are clamped so the power table is never overrun.
  const auto fraction_digits = static_cast<std::size_t>(std::clamp(precision, 1, max_precision));

  if (negative) {
    *cursor++ = '-';
  }

  std::uint64_t integer_part = 0;
  std::uint64_t fraction_part = 0;  // the fraction times 10^fraction_digits, rounded
  if (exponent >= 0) {
    if (exponent > std::countl_zero(mantissa)) {  // beyond 64 bits
      cursor = write_big_integer(cursor, mantissa, exponent);
      *cursor++ = '.';
      fill_bytes(cursor, fraction_digits, '0');
      return static_cast<std::size_t>(cursor + fraction_digits - out.data());
    }
    integer_part = mantissa << exponent;
  } else if (const int shift = -exponent; shift < 128) {  // else below 2^-75: rounds to zero
    integer_part = shift < 64 ? mantissa >> shift : 0;
    const std::uint64_t fraction =
        shift < 64 ? mantissa & ((std::uint64_t{1} << shift) - 1) : mantissa;
    // The fraction times 10^fraction_digits, still with `shift` binary places
    // and below 2^83; round it to an integer, ties to even, on the first bit
    // dropped and whether any bit after it is set.
    const UInt128 scaled =
        multiply(fraction, static_cast<std::uint32_t>(powers_of_ten[fraction_digits]));
    const std::uint64_t halves = shifted_right(scaled, shift - 1);  // below 2^31
    fraction_part = halves >> 1;
    if ((halves & 1) != 0 && (!zero_below(scaled, shift - 1) || (fraction_part & 1) != 0)) {
      ++fraction_part;
    }
    if (fraction_part == powers_of_ten[fraction_digits]) {
      fraction_part = 0;
      ++integer_part;
    }
  }

  cursor = write_digits(cursor, integer_part, decimal_length(integer_part));
  *cursor++ = '.';
  cursor = write_digits(cursor, fraction_part, fraction_digits);
  return static_cast<std::size_t>(cursor - out.data());
}

}  // namespace console

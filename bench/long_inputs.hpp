// SPDX-License-Identifier: MIT
#ifndef BENCH_LONG_INPUTS_HPP
#define BENCH_LONG_INPUTS_HPP

#include <cstddef>
#include <string>

// The long inputs the scanner and the C library are measured on: about 10^8
// bytes each, where the C library keeps every byte of a number it reads.
namespace bench {

inline constexpr std::size_t long_input_length = 100'000'000;

// 10^8 blanks and newlines, then a number.
inline std::string blanks_before_a_number() {
  std::string text;
  text.reserve(long_input_length + 4);
  while (text.size() < long_input_length) {
    text += text.size() % 80 == 79 ? '\n' : ' ';
  }
  return text + "42\n";
}

// An integer of 10^8 digits.
inline std::string long_integer() {
  std::string text;
  text.reserve(long_input_length + 1);
  while (text.size() < long_input_length) {
    text += static_cast<char>('1' + text.size() % 9);
  }
  return text + "\n";
}

// A real of 10^8 digits: 3, the point and 10^8 - 1 fraction digits.
inline std::string long_real() {
  std::string text = "3.";
  text.reserve(long_input_length + 2);
  while (text.size() <= long_input_length) {
    text += static_cast<char>('0' + text.size() % 10);
  }
  return text + "\n";
}

}  // namespace bench

#endif

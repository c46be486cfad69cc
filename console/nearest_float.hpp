// SPDX-License-Identifier: MIT
#ifndef CONSOLE_NEAREST_FLOAT_HPP
#define CONSOLE_NEAREST_FLOAT_HPP

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

// A decimal number as the scanner collects it. Its value is
//   (negative ? -1 : 1) * (S + t) * 10^exponent
// where S is the integer spelled by `digits[0 .. digit_count)` and t is a
// positive amount smaller than 1 when `more_nonzero_digits` is set (nonzero
// digits were dropped beyond the capacity), else 0.
struct DecimalNumber {
  // More significant digits than any single-precision tie needs (113).
  static constexpr std::size_t max_digits = 120;

  std::array<std::uint8_t, max_digits> digits{};  // 0..9, most significant first
  std::size_t digit_count = 0;                    // 0: the value is zero
  bool more_nonzero_digits = false;
  std::int64_t exponent = 0;  // any value; far outside the float range it saturates
  bool negative = false;
};

// The single-precision value nearest to `number`, ties to even. A magnitude of
// at least 2^128 - 2^103 (the largest float plus half a unit in its last place)
// gives an infinity of the number's sign, one of at most 2^-150 (half the
// smallest subnormal) a zero of its sign.
float nearest_float(const DecimalNumber& number);

}  // namespace console

#endif

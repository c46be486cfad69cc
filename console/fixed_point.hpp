// SPDX-License-Identifier: MIT
#ifndef CONSOLE_FIXED_POINT_HPP
#define CONSOLE_FIXED_POINT_HPP

#include <cstddef>
#include <span>

namespace console {

// Room for the longest result: a sign, 309 integer digits, the point and nine
// fraction digits.
inline constexpr std::size_t max_fixed_point_length = 320;

// Writes `value` in fixed-point notation with `precision` (1 to 9) digits after
// the point, as "%.Nf" does: at least one digit before the point, the exact
// binary value rounded to the nearest, ties to even, and a minus sign for every
// negative value, negative zero included. Infinities are "inf" and "-inf", any
// NaN is "nan". Returns the number of bytes written to `out`.
std::size_t format_fixed_point(double value, int precision,
                               std::span<char, max_fixed_point_length> out);

}  // namespace console

#endif

// SPDX-License-Identifier: MIT
#include "console/writer.hpp"

#include <cstdint>

namespace console {

std::size_t format_decimal(int value, std::span<char, 11> out) {
  // The magnitude in unsigned arithmetic, where -2147483648 has one too.
  const auto bits = static_cast<std::uint32_t>(value);
  std::uint32_t magnitude = value < 0 ? 0U - bits : bits;
  std::array<char, 10> reversed;
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) {
    out[length++] = '-';
  }
  while (count != 0) {
    out[length++] = reversed[--count];
  }
  return length;
}

}  // namespace console

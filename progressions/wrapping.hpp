// SPDX-License-Identifier: MIT
#ifndef PROGRESSIONS_WRAPPING_HPP
#define PROGRESSIONS_WRAPPING_HPP

#include <cstdint>

// 32-bit integer arithmetic that wraps around modulo 2^32 where plain int
// arithmetic would overflow: it is done on std::uint32_t, and the conversion
// back to int is modulo 2^32 as well.
namespace progressions {

constexpr int wrapping_sum(int left, int right) {
  return static_cast<int>(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right));
}

constexpr int wrapping_difference(int left, int right) {
  return static_cast<int>(static_cast<std::uint32_t>(left) - static_cast<std::uint32_t>(right));
}

constexpr int wrapping_product(int left, int right) {
  return static_cast<int>(static_cast<std::uint32_t>(left) * static_cast<std::uint32_t>(right));
}

}  // namespace progressions

#endif

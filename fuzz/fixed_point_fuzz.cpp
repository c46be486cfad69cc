// SPDX-License-Identifier: MIT
// Fuzz target: format_fixed_point against the C library's "%.Nf" for doubles
// and widened floats taken from the fuzz bytes, at every precision it offers.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "console/fixed_point.hpp"

namespace {

// The result may point into `out`, so it is valid only as long as that buffer.
std::string_view expected_text(double value, int precision, std::span<char> out) {
  // The C library may print a NaN with a sign, so non-finite values get fixed texts instead.
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  const int length = std::snprintf(out.data(), out.size(), "%.*f", precision, value);
  return {out.data(), static_cast<std::size_t>(length)};
}

void check(double value) {
  for (int precision = 1; precision <= 9; ++precision) {
    std::array<char, console::max_fixed_point_length> formatted;
    const std::string_view actual(formatted.data(),
                                  console::format_fixed_point(value, precision, formatted));
    // One byte longer than the formatter's buffer, for the NUL that snprintf appends.
    std::array<char, console::max_fixed_point_length + 1> reference;
    const std::string_view expected = expected_text(value, precision, reference);
    if (actual != expected) {
      // "%a" shows the value exactly, so a failing case can be reproduced from the message.
      std::fprintf(stderr, "%%.%df of %a: expected \"%.*s\", got \"%.*s\"\n", precision, value,
                   static_cast<int>(expected.size()), expected.data(),
                   static_cast<int>(actual.size()), actual.data());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Eight bytes a round; a shorter tail is ignored, so 20 bytes give two rounds and leave four
  // unused.
  for (; size >= sizeof(double); data += sizeof(double), size -= sizeof(double)) {
    std::uint64_t double_bits;
    // Copied rather than cast, because the fuzz bytes need not be aligned for a double.
    std::memcpy(&double_bits, data, sizeof double_bits);
    check(std::bit_cast<double>(double_bits));
    std::uint32_t float_bits;
    // Reuses the first four of the same eight bytes; widening the float to double is exact.
    std::memcpy(&float_bits, data, sizeof float_bits);
    check(std::bit_cast<float>(float_bits));
  }
  return 0;
}

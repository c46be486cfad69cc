// SPDX-License-Identifier: MIT
// Fuzz target: repeated "%f" reads over arbitrary input.
#include "fuzz/scanner_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzing::check_one_conversion(fuzzing::Read::real, data, size);
}

// SPDX-License-Identifier: MIT
// Fuzz target: a sequence of mixed reads over one input.
#include "fuzz/scanner_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzing::check_sequence(data, size);
}

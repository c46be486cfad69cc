// SPDX-License-Identifier: MIT
// Writes one of the long inputs to standard output, for reads from a file:
// `make_long_input blanks|integer|real`.
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/long_inputs.hpp"

int main(int argc, char** argv) {
  const std::string_view which = argc == 2 ? argv[1] : "";
  std::string text;
  if (which == "blanks") {
    text = bench::blanks_before_a_number();
  } else if (which == "integer") {
    text = bench::long_integer();
  } else if (which == "real") {
    text = bench::long_real();
  } else {
    std::fprintf(stderr, "usage: make_long_input blanks|integer|real\n");
    return 2;
  }
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}

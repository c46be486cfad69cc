// SPDX-License-Identifier: MIT
// One read from standard input, by the console scanner or by std::scanf, as a
// whole process: `read_once scanner|scanf %d|%f`. Writes the value on standard
// output, then on standard error the seconds the read took and the peak
// resident memory of the process in KiB.
#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <string_view>

#include "console/scanner.hpp"
#include "console/standard_streams.hpp"

namespace {

// Standard input, its end and its errors alike the end of the input.
struct Input {
  std::size_t read_some(std::span<char> into) {
    return console::StandardInput{}.read_some(into).count;
  }
};

constinit console::Scanner<Input> input{Input{}};

double seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_once scanner|scanf %%d|%%f\n");
    return 2;
  }
  const bool by_scanner = std::string_view(argv[1]) == "scanner";
  const bool real = std::string_view(argv[2]) == "%f";
  const double start = seconds_now();
  if (real) {
    float value = 0;
    if (by_scanner) {
      value = input.read_real();
    } else if (std::scanf("%f", &value) != 1) {
      value = 0;
    }
    std::printf("%.9g\n", static_cast<double>(value));
  } else {
    int value = 0;
    if (by_scanner) {
      value = input.read_decimal();
    } else if (std::scanf("%d", &value) != 1) {
      value = 0;
    }
    std::printf("%d\n", value);
  }
  const double elapsed = seconds_now() - start;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "seconds %.4f peak_kib %ld\n", elapsed, usage.ru_maxrss);
  return 0;
}

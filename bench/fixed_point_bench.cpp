// SPDX-License-Identifier: MIT
// format_fixed_point against std::snprintf with "%.2f" and "%.3f" on values
// such as the programs write.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

#include "console/fixed_point.hpp"

namespace {

// Times two ways of writing a double with a fixed number of decimals, on the same values and with
// buffers of the same size, so that the figures compare pair by pair. Each iteration formats the
// whole list, and the buffer is reused from value to value.
constexpr std::array typical_values = {6.5,   1.0 / 3.0, -1.5,   12.0,       0.30000001192092896,
                                       -3.0,  2.25,      0.0,    1234.5678,  -273.15,
                                       0.005, 99.995,    1.5e-7, 16777216.0, -0.125};

void format_fixed_point(benchmark::State& state, int precision) {
  std::array<char, console::max_fixed_point_length> text;
  for (auto _ : state) {
    for (const double value : typical_values) {
      // The result is kept in use and the bytes in text count as read; otherwise the compiler
      // could drop the work being timed.
      benchmark::DoNotOptimize(console::format_fixed_point(value, precision, text));
      benchmark::ClobberMemory();
    }
  }
  // Scaled by the list's length to give a rate per value: 1000 iterations over 15 values are 15000
  // items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(typical_values.size()));
}

void snprintf_fixed_point(benchmark::State& state, const char* format) {
  std::array<char, console::max_fixed_point_length> text;
  for (auto _ : state) {
    for (const double value : typical_values) {
      benchmark::DoNotOptimize(std::snprintf(text.data(), text.size(), format, value));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(typical_values.size()));
}

BENCHMARK_CAPTURE(format_fixed_point, two_digits, 2);
BENCHMARK_CAPTURE(snprintf_fixed_point, two_digits, "%.2f");
BENCHMARK_CAPTURE(format_fixed_point, three_digits, 3);
BENCHMARK_CAPTURE(snprintf_fixed_point, three_digits, "%.3f");

}  // namespace

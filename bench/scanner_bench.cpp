// SPDX-License-Identifier: MIT
// The scanner against std::sscanf on the same bytes in memory: a typical short
// answer, and inputs of 10^8 bytes where the work is per byte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "bench/long_inputs.hpp"
#include "console/scanner.hpp"

namespace {

// Hands out a text as a file would, as much as fits per call.
struct MemorySource {
  // The part not yet handed out. It is a view, so the bytes must outlive the source.
  std::string_view text;

  // Copies as much as fits and drops it from the front: 10 bytes left and room for 4 give 4, 4 and
  // 2, then 0 on each further call.
  std::size_t read_some(std::span<char> into) {
    const std::size_t length = std::min(into.size(), text.size());
    std::memcpy(into.data(), text.data(), length);
    text.remove_prefix(length);
    return length;
  }
};

// Hands out the same answer on every call, as a terminal gives one line per read.
struct RepeatingSource {
  // Never shortened by a read, so this source has no end.
  std::string_view answer;

  // Copies the answer whole without looking at the size of into, so the span must have room for
  // all of it; the answers below are 4 bytes long.
  std::size_t read_some(std::span<char> into) {
    std::memcpy(into.data(), answer.data(), answer.size());
    return answer.size();
  }
};

// Chooses between read_decimal and "%d" on the one hand and read_real and "%f" on the other, so
// that both sides of a pair do the same conversion.
enum class Conversion { decimal, real };

// A template because each source makes a different Scanner type. The value read is passed to
// DoNotOptimize, as an unused result could let the compiler leave out the conversion.
template <typename Scanner>
void scan_once(Scanner& scanner, Conversion conversion) {
  if (conversion == Conversion::decimal) {
    benchmark::DoNotOptimize(scanner.read_decimal());
  } else {
    benchmark::DoNotOptimize(scanner.read_real());
  }
}

// Needs a null-terminated text. Both the count returned and the value stored through the pointer
// are kept in use, so neither can be optimised away.
void sscanf_once(const char* text, Conversion conversion) {
  if (conversion == Conversion::decimal) {
    int value = 0;
    benchmark::DoNotOptimize(std::sscanf(text, "%d", &value));
    benchmark::DoNotOptimize(value);
  } else {
    float value = 0;
    benchmark::DoNotOptimize(std::sscanf(text, "%f", &value));
    benchmark::DoNotOptimize(value);
  }
}

// One scanner serves all iterations: its source repeats the answer, so every read finds a number
// and no setup falls inside the timed loop.
void short_answer_scanner(benchmark::State& state, const char* answer, Conversion conversion) {
  static console::Scanner<RepeatingSource> scanner{RepeatingSource{}};
  // The static is initialised on the first call only, but the function is called again for other
  // answers; this assignment puts in the current answer and replaces the state of the earlier run.
  scanner = console::Scanner<RepeatingSource>(RepeatingSource{answer});
  for (auto _ : state) {
    scan_once(scanner, conversion);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::strlen(answer)));
}

void short_answer_sscanf(benchmark::State& state, const char* answer, Conversion conversion) {
  for (auto _ : state) {
    sscanf_once(answer, conversion);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::strlen(answer)));
}

// The text is made before the loop, so the time to build its 10^8 bytes is not measured.
void long_input_scanner(benchmark::State& state, std::string (*make)(), Conversion conversion) {
  const std::string input = make();
  static console::Scanner<MemorySource> scanner{MemorySource{}};
  for (auto _ : state) {
    // Reading consumes a MemorySource, so each iteration needs a new scanner over the whole text.
    // The assignment is timed along with the read.
    scanner = console::Scanner<MemorySource>(MemorySource{input});
    scan_once(scanner, conversion);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// Nothing has to be reset between iterations, since sscanf keeps no position and starts at the
// front of the string on each call.
void long_input_sscanf(benchmark::State& state, std::string (*make)(), Conversion conversion) {
  const std::string input = make();
  for (auto _ : state) {
    sscanf_once(input.c_str(), conversion);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// Registered in pairs, scanner then sscanf, with the same text and conversion; a change to one has
// to be made to the other or the two no longer compare.
BENCHMARK_CAPTURE(short_answer_scanner, integer_answer, "-17\n", Conversion::decimal);
BENCHMARK_CAPTURE(short_answer_sscanf, integer_answer, "-17\n", Conversion::decimal);
BENCHMARK_CAPTURE(short_answer_scanner, real_answer, "2.5\n", Conversion::real);
BENCHMARK_CAPTURE(short_answer_sscanf, real_answer, "2.5\n", Conversion::real);

// The function that makes the text is passed, not the text, so a long input takes up memory only
// while its own benchmark runs.
BENCHMARK_CAPTURE(long_input_scanner, blanks_before_a_number, bench::blanks_before_a_number,
                  Conversion::decimal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(long_input_sscanf, blanks_before_a_number, bench::blanks_before_a_number,
                  Conversion::decimal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(long_input_scanner, long_integer, bench::long_integer, Conversion::decimal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(long_input_sscanf, long_integer, bench::long_integer, Conversion::decimal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(long_input_scanner, long_real, bench::long_real, Conversion::real)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(long_input_sscanf, long_real, bench::long_real, Conversion::real)
    ->Unit(benchmark::kMillisecond);

}  // namespace

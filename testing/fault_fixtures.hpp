// SPDX-License-Identifier: MIT
#ifndef TESTING_FAULT_FIXTURES_HPP
#define TESTING_FAULT_FIXTURES_HPP

#include <chrono>
#include <initializer_list>
#include <string_view>

#include "testing/process.hpp"

// Input and output that fail or would block, and the program's system calls.
namespace dialogue_testing {

struct Dialogue;

// Standard input that cannot be read.
enum class UnreadableInput { directory, closed };

// Where standard error goes.
enum class ErrorsTo { pipe, closed };

// Runs `path` with standard input the root directory or a closed descriptor.
Run run_with_unreadable_input(const char* path, UnreadableInput input,
                              ErrorsTo errors_to = ErrorsTo::pipe);

// Runs `path` with standard input a non-blocking pipe on which each of
// `pieces` arrives once the program has been seen asleep, with nothing left in
// the pipe, for `pause`; then the end of input. A pipe that is not
// non-blocking, or a program that is not seen waiting so within the limit of a
// prompt, fails the test.
Run run_with_late_input(const char* path, std::initializer_list<std::string_view> pieces,
                        std::chrono::milliseconds pause);

// Runs `path` with all of `input` at once and standard output a non-blocking
// pipe that has only a few bytes of room at the start. Once the program has
// been seen asleep for `pause`, waiting for room, the pipe is drained slowly, a
// 64th of it every 2 ms; `output` holds what the program wrote. A pipe that is
// not non-blocking or has more room, or a program that is not seen waiting
// within the limit of a prompt, fails the test.
Run run_with_slowly_drained_output(const char* path, std::string_view input,
                                   std::chrono::milliseconds pause);

// Expects "<program>: read error: <reason>" on standard error, status 1, and
// on standard output exactly `prompts`, what the program writes before its
// first read.
void expect_read_error(const char* path, UnreadableInput input, std::string_view prompts);

// Expects "<program>: write error: <reason>" on standard error and status 1
// when standard output is the full device or a closed descriptor (`output_to`)
// and `input` is typed.
void expect_write_error(const char* path, std::string_view input, OutputTo output_to);

// Expects the dialogue's output, nothing on standard error and status 0 when
// its input arrives late on a non-blocking pipe, in two pieces each held back
// 0.3 s after the program began to wait; and that the program used far less
// processor time while it waited than the time it waited.
void expect_late_answers(const char* path, const Dialogue& dialogue);

// Expects every byte of the dialogue's output, nothing on standard error and
// status 0 when standard output is a non-blocking pipe that is drained slowly,
// the first bytes 0.25 s after the program began to wait for room; and that
// the program used far less processor time while it waited than the time it
// waited.
void expect_slowly_drained_output(const char* path, const Dialogue& dialogue);

// Expects the fewest system calls for each transfer, as the kernel counts them:
// the diagnostic goes out in one write, and the dialogue's input, ready at the
// start and ending in a newline after the last answer, is taken in one read.
// The runs it counts must give their bytes too: the diagnostic alone on
// standard error, the dialogue's output, and nothing on standard error at the
// end of the input.
void expect_few_transfers(const char* path, const Dialogue& dialogue);

}  // namespace dialogue_testing

#endif

// SPDX-License-Identifier: MIT
#ifndef TESTING_DIALOGUE_HPP
#define TESTING_DIALOGUE_HPP

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "testing/conversation.hpp"
#include "testing/fault_fixtures.hpp"
#include "testing/process.hpp"

// Runs a built program as its users do: bytes in on standard input, the bytes
// it writes and its exit status out. Each part of the harness has a file of
// its own in testing/:
//
//   dialogue        a row of a program's table, and this header, which gives all
//   process         starting a program and collecting what it writes and how it ends
//   descriptor      the descriptors the harness opens, each closed by its owner
//   conversation    a live dialogue through pipes or at a pseudo-terminal
//   fault_fixtures  input and output that fail or would block; system call counts
//   runners         what starts the programs, and the one table of what each
//                   runner cannot give
//
// The environment may name a runner (an emulator, Wine or Node), a folder of
// programs to run instead (installed ones, or WebAssembly modules), or a
// Windows build, whose newlines are then expected as CR LF (testing/runners.hpp).
// A test whose setting a runner cannot give is skipped with the reason that
// the table in testing/runners.cpp gives: under Wine a terminal, a full or a
// closed output (a closed input is tested there), under Node a closed input
// or output, and the system call counts under any runner and in a coverage
// build.
namespace dialogue_testing {

// One row of a program's table: what is typed, and every byte written back.
struct Dialogue {
  const char* name;
  std::string_view input;
  std::string_view output;
};

// Checks a run of a row: exactly the row's output and no byte beyond it,
// nothing on standard error, exit status 0.
void expect_answers(const Run& run, const Dialogue& dialogue);

// Runs the row's input through the program at `path` and checks the run.
void expect_dialogue(const char* path, const Dialogue& dialogue);

// Shows a row in test reports by its name and input.
void PrintTo(const Dialogue& dialogue, std::ostream* out);

}  // namespace dialogue_testing

#endif

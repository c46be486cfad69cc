// SPDX-License-Identifier: MIT
#ifndef TESTING_RUNNERS_HPP
#define TESTING_RUNNERS_HPP

#include <string>
#include <string_view>
#include <vector>

#include "testing/fault_fixtures.hpp"

// What runs the programs under test, as the environment names it, and what
// each runner cannot give a test (testing/runners.cpp holds the one table).
//
// DIALOGUE_RUNNER, when set, is the command that starts each program, its
// words separated by blanks (a word in double quotes may hold blanks, such as
// a path with a space) and the program's path appended: an emulator such
// as "qemu-s390x -L /usr/s390x-linux-gnu" for a foreign build, wine, or node
// with testing/wasi-runner.mjs. With DIALOGUE_PROGRAMS naming a folder, the
// tests run the program built at .../NAME as NAME in that folder instead,
// followed by DIALOGUE_PROGRAM_SUFFIX if that is set: installed programs,
// another build of them, or WebAssembly modules with the suffix .wasm. With
// DIALOGUE_WINDOWS_BUILD set, they run the Windows build of each program,
// NAME.exe in that folder.
namespace dialogue_testing {

// The runner's words, before the program's path; none without a runner.
std::vector<std::string> runner_words();

// The program that the tests of the program built at `path` run.
std::string program_to_run(std::string_view path);

// `text` as the program under test writes it: a Windows program writes its
// standard output in text mode, each newline as CR LF.
std::string as_written(std::string_view text);

// The reason the program under test reports when it cannot read `input`.
const char* read_error_reason(UnreadableInput input);

// What a test sets up or measures that a runner may not pass on to the
// program as it is.
enum class Need { full_output, closed_output, closed_input, terminal, system_call_counts };

// Ends the running test as skipped, with the reason, where the runner of the
// programs under test cannot give `need` its meaning. Google Test takes an
// AssertionException for a result already reported, so the test stops here
// and checks nothing more.
void skip_where_unavailable(Need need);

// The runner's command as the environment gives it, for messages.
const char* runner_command();

}  // namespace dialogue_testing

#endif

// SPDX-License-Identifier: MIT
#include "testing/runners.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "testing/descriptor.hpp"

namespace dialogue_testing {
namespace {

const char* const runner = std::getenv("DIALOGUE_RUNNER");
const char* const programs_folder = std::getenv("DIALOGUE_PROGRAMS");
const char* const program_suffix = std::getenv("DIALOGUE_PROGRAM_SUFFIX");
const char* const windows_build = std::getenv("DIALOGUE_WINDOWS_BUILD");

// The runners whose programs cannot have everything a test sets up, and the
// rooms the tests may run in that cannot either.
enum class Runner {
  wine,                 // a Windows build, under Wine
  node_wasi,            // WebAssembly modules, under Node's node:wasi (testing/wasi-runner.mjs)
  emulator,             // any other runner, such as qemu-user for a foreign build
  coverage,             // a coverage build's programs, which write their counts at exit
  no_pseudo_terminals,  // a root without /dev/pts, such as a plain chroot
};

// Whether a pseudo-terminal can be opened here, both its ends: in a root
// without /dev/pts the terminal's own end opens but the program's does not.
bool pseudo_terminals_open() {
  static const bool open = [] {
    const Descriptor terminal(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!terminal || grantpt(terminal.get()) != 0 || unlockpt(terminal.get()) != 0) {
      return false;
    }
    const char* const name = ptsname(terminal.get());
    return name != nullptr && Descriptor(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  }();
  return open;
}

const bool wasi_build = program_suffix != nullptr && std::string_view(program_suffix) == ".wasm";

bool in_use(Runner which) {
  switch (which) {
    case Runner::wine:
      return windows_build != nullptr;
    case Runner::node_wasi:
      return wasi_build;
    case Runner::emulator:
      return runner != nullptr && windows_build == nullptr && !wasi_build;
    case Runner::coverage:
#ifdef DIALOGUES_COVERAGE
      return true;
#else
      return false;
#endif
    case Runner::no_pseudo_terminals:
      return !pseudo_terminals_open();
  }
  return false;
}

struct Unavailable {
  Runner runner;
  Need need;
  const char* reason;
};

constexpr const char* wine_descriptors =
    "a full or closed Linux descriptor reaches a Windows program only as Wine translates it";
constexpr const char* node_descriptors =
    "Node, which runs the module, reopens a closed standard descriptor as /dev/null as it starts";

// What each runner, or room, cannot give, with its reason: every test that sets up or
// measures one of these consults this table alone. Under Wine a closed input
// is given, as a handle that the C library fails to read. Programs from a
// folder without a runner, such as installed programs, and the development
// build give everything (their imports check, a property of the build, is left
// out for installed programs by cmake/Programs.cmake).
constexpr Unavailable unavailable[] = {
    {Runner::wine, Need::full_output, wine_descriptors},
    {Runner::wine, Need::closed_output, wine_descriptors},
    {Runner::wine, Need::terminal,
     "under Wine a terminal becomes a Wine console, which redraws the output with control "
     "sequences of its own"},
    {Runner::wine, Need::system_call_counts,
     "under Wine, each of the program's reads and writes becomes requests to the Wine server, "
     "themselves reads and writes, and a closed descriptor is no Windows handle"},
    {Runner::node_wasi, Need::closed_input, node_descriptors},
    {Runner::node_wasi, Need::closed_output, node_descriptors},
    {Runner::node_wasi, Need::system_call_counts,
     "Node reads and writes for its own event loop and threads while the program runs, and "
     "opens /dev/null in place of a closed standard descriptor"},
    {Runner::emulator, Need::system_call_counts,
     "an emulator such as qemu-user reads for itself, and not as often in every run of the same "
     "program, so that a count differs by one or two without a change in the program"},
    {Runner::coverage, Need::system_call_counts,
     "a coverage build's program reads and writes its counters' files at exit"},
    {Runner::no_pseudo_terminals, Need::terminal,
     "no pseudo-terminal opens here (a root without /dev/pts, such as a plain chroot), so there "
     "is no terminal to hold the conversation at"},
};

}  // namespace

std::vector<std::string> runner_words() {
  std::vector<std::string> words;
  std::istringstream command(runner != nullptr ? runner : "");
  for (std::string word; command >> std::quoted(word);) {
    words.push_back(word);
  }
  return words;
}

std::string program_to_run(std::string_view path) {
  const std::string name(path.substr(path.rfind('/') + 1));
  if (windows_build != nullptr) {
    return std::string(windows_build) + "/" + name + ".exe";
  }
  if (programs_folder != nullptr) {
    return std::string(programs_folder) + "/" + name +
           (program_suffix != nullptr ? program_suffix : "");
  }
  return std::string(path);
}

std::string as_written(std::string_view text) {
  if (!in_use(Runner::wine)) {
    return std::string(text);
  }
  std::string written;
  for (const char byte : text) {
    if (byte == '\n') {
      written += '\r';
    }
    written += byte;
  }
  return written;
}

const char* read_error_reason(UnreadableInput input) {
  // Wine hands a Windows program either as a handle that its C library's
  // _read fails on with EINVAL; node:wasi fails fd_read on a directory with
  // EBADF.
  if (in_use(Runner::wine)) {
    return "Invalid argument";
  }
  return input == UnreadableInput::directory && !in_use(Runner::node_wasi) ? "Is a directory"
                                                                           : "Bad file descriptor";
}

void skip_where_unavailable(Need need) {
  for (const Unavailable& entry : unavailable) {
    if (entry.need == need && in_use(entry.runner)) {
      const char* const reason = entry.reason;
      [reason] { GTEST_SKIP() << reason; }();
      throw ::testing::AssertionException(
          ::testing::TestPartResult(::testing::TestPartResult::kSkip, __FILE__, __LINE__, reason));
    }
  }
}

const char* runner_command() {
  return runner != nullptr ? runner : "(none)";
}

}  // namespace dialogue_testing

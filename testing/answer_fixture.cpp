// SPDX-License-Identifier: MIT
// A dialogue for the harness's own tests, on the console layer's transfers: it
// writes a prompt, then the answer line it reads, or reports a read or write
// error as the programs do. Built with FIXTURE_KIND exiting, it then exits;
// each other kind adds one fault, which the checks that can see it must fail:
// dying is killed by SIGTERM instead of exiting, complaining writes to
// standard error as it ends, overrunning writes a line beyond its answer,
// overreading reads its input a byte at a time, ignoring exits with status 0
// after a write error, and spinning polls its input without waiting, for up
// to half a second of processor time, before each read.
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <span>
#include <string_view>

#include "console/standard_streams.hpp"

namespace {

enum class Kind { exiting, dying, complaining, overrunning, overreading, ignoring, spinning };
constexpr Kind kind = Kind::FIXTURE_KIND;

[[noreturn]] void end(int status) {
  if (kind == Kind::complaining) {
    console::write_diagnostic(FIXTURE_NAME, "a stray diagnostic", EDOM);
  } else if (kind == Kind::overrunning) {
    console::StandardOutput{}.write_all(std::string_view("and more\n"));
  } else if (kind == Kind::dying) {
    raise(SIGTERM);
  }
  std::_Exit(status);
}

[[noreturn]] void end_on_write_error() {
  console::write_diagnostic(FIXTURE_NAME, "write error", errno);
  end(kind == Kind::ignoring ? EXIT_SUCCESS : EXIT_FAILURE);
}

// The processor time this process has used.
std::chrono::nanoseconds processor_time() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// A busy wait for input, bounded so that the program then blocks in its read
// as the others do, where the harness sees it asleep.
void spin_until_readable() {
  const auto until = processor_time() + std::chrono::milliseconds(500);
  pollfd input{.fd = 0, .events = POLLIN, .revents = 0};
  while (poll(&input, 1, 0) == 0 && processor_time() < until) {
  }
}

}  // namespace

int main() {
  console::StandardOutput output;
  const std::string_view prompt = "Number: ";
  if (!output.write_all(prompt)) {
    end_on_write_error();
  }
  char line[256];
  const std::size_t most_at_once = kind == Kind::overreading ? 1 : sizeof line;
  std::size_t length = 0;
  while (length < sizeof line && (length == 0 || line[length - 1] != '\n')) {
    if (kind == Kind::spinning) {
      spin_until_readable();
    }
    const console::Received received = console::StandardInput{}.read_some(
        std::span(line).subspan(length, std::min(most_at_once, sizeof line - length)));
    if (received.failed) {
      console::write_diagnostic(FIXTURE_NAME, "read error", errno);
      end(EXIT_FAILURE);
    }
    if (received.count == 0) {
      break;
    }
    length += received.count;
  }
  if (!output.write_all(std::span<const char>(line, length))) {
    end_on_write_error();
  }
  end(EXIT_SUCCESS);
}

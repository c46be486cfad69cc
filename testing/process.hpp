// SPDX-License-Identifier: MIT
#ifndef TESTING_PROCESS_HPP
#define TESTING_PROCESS_HPP

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/descriptor.hpp"

// Starting a program under test and collecting what it writes and how it ends.
namespace dialogue_testing {

// Where the program's standard output goes.
enum class OutputTo { pipe, full_device, closed };

struct Run {
  std::string output;
  std::string error;
  int status = -1;  // the exit status, or 128 + the signal that ended it
  // The processor time, user and system, that the process used, and its read
  // and write system calls as the kernel counted them (-1 where unknown).
  std::chrono::microseconds processor_time{};
  long long reads = -1;
  long long writes = -1;
  // How long a fault fixture held back what the program waits for (the late
  // input, or room in the output pipe) once it had seen the program asleep.
  std::chrono::milliseconds waited{};
};

// Runs `path` with all of `input` at once, then the end of input. As much of it
// as fits in the pipe is there before the program starts.
Run run_program(const char* path, std::string_view input, OutputTo output_to = OutputTo::pipe);

using Clock = std::chrono::steady_clock;
// How long a whole run may take, and how long a program may take to write
// what a test waits for.
constexpr std::chrono::seconds run_limit{60};
constexpr std::chrono::seconds prompt_limit{10};

// Milliseconds left until `deadline`, for poll.
int remaining(Clock::time_point deadline);

// Appends what `descriptor` has to `into`; false at its end.
bool drain(const Descriptor& descriptor, std::string& into);

// A program to start with its standard input, output and error as pipes to
// the test, which holds their other ends. Before start, a fixture may put a
// descriptor of its own, or none, in place of any of the program's ends.
// A program still running when this ends is killed.
class PipedProgram {
 public:
  // Opens the pipes for what the tests of the program built at `path` run
  // (testing/runners.hpp); opened() is false, and the test has failed, when
  // one could not be opened.
  explicit PipedProgram(const char* path);
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;
  ~PipedProgram();

  bool opened() const;

  // Whether the program starts a session of its own, with its standard input,
  // a terminal, as its controlling terminal.
  enum class Session { inherited, own };

  // Starts the program with the read end of `input`, the write end of `output`
  // and that of `errors` as its standard descriptors (an empty one closed in
  // it), and closes them here.
  void start(Session session = Session::inherited);

  pid_t process() const { return process_; }

  // While `act` drains standard output itself, collect takes standard error
  // alone.
  enum class Draining { here, by_act };

  // Collects standard output and standard error until both end, then how the
  // program ended. `act` is called whenever its time has come; it returns how
  // long until it is to be called again, or a negative time when it is done.
  Run collect(Draining draining, const std::function<std::chrono::milliseconds()>& act);

  // Waits for the program to end and gives `run` its exit status, its counts
  // of read and write system calls and the processor time it used.
  void finish(Run& run);

  Pipe input;
  Pipe output;
  Pipe errors;

 private:
  const char* path_;
  std::vector<std::string> words_;
  std::vector<char*> arguments_;
  pid_t process_ = -1;
};

}  // namespace dialogue_testing

#endif

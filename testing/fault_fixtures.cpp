// SPDX-License-Identifier: MIT
#include "testing/fault_fixtures.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/dialogue.hpp"
#include "testing/runners.hpp"

namespace dialogue_testing {
namespace {

// What the program is called in its diagnostics: the name of its file.
std::string program_name(const char* path) {
  const std::string_view file(path);
  return std::string(file.substr(file.rfind('/') + 1));
}

// The diagnostic of the program at `path` when it cannot read `input`.
std::string read_error_line(const char* path, UnreadableInput input) {
  return as_written(program_name(path) + ": read error: " + read_error_reason(input) + "\n");
}

// Whether the process sleeps in the kernel, as it does while it waits: state S
// in /proc/PID/stat, after the name in parentheses.
bool is_asleep(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && line.compare(name_end, 3, ") S") == 0;
}

// The bytes a pipe holds, through either of its ends; -1 when unknown.
int bytes_in(const Descriptor& pipe_end) {
  int count = 0;
  return ioctl(pipe_end.get(), FIONREAD, &count) == 0 ? count : -1;
}

// Writes all of `bytes` at once, as a pipe with room for them takes them.
void write_at_once(const Descriptor& descriptor, std::string_view bytes, const char* what) {
  if (write(descriptor.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ADD_FAILURE() << "could not " << what << ": " << std::strerror(errno);
  }
}

constexpr std::chrono::milliseconds look_interval{5};

// Tells a fault fixture when to give the program what it holds back: once the
// program has been seen asleep, with the fixture's condition holding, at each
// look for `pause`. Not seen so within the limit of a prompt, the test fails
// and the fixture goes on, so that the run ends. Counts how long it held back
// once it saw the program asleep: the time the program waited, whatever it
// did before.
class WaitWatch {
 public:
  WaitWatch(const char* path, pid_t process, std::chrono::milliseconds pause)
      : path_(path), process_(process), pause_(pause) {}

  // True when the fixture is to act now; `held` is whether its condition holds.
  bool look(bool held, const char* what) {
    const auto now = Clock::now();
    if (!held || !is_asleep(process_)) {
      asleep_ = false;
    } else if (!asleep_) {
      asleep_ = true;
      since_ = now;
    }
    if (asleep_ && now - since_ >= pause_) {
      waited_ += std::chrono::duration_cast<std::chrono::milliseconds>(now - since_);
      return restart();
    }
    if (now >= deadline_) {
      ADD_FAILURE() << path_ << " was not seen waiting " << what << " for " << pause_.count()
                    << " ms within " << prompt_limit.count() << " s";
      return restart();
    }
    return false;
  }

  std::chrono::milliseconds waited() const { return waited_; }

 private:
  bool restart() {
    asleep_ = false;
    deadline_ = Clock::now() + prompt_limit;
    return true;
  }

  const char* path_;
  pid_t process_;
  std::chrono::milliseconds pause_;
  bool asleep_ = false;
  Clock::time_point since_{};
  Clock::time_point deadline_ = Clock::now() + prompt_limit;
  std::chrono::milliseconds waited_{};
};

// Expects `waiting`, a run that waited, to have used far less processor time
// than it waited, beyond what the same program uses when nothing makes it wait.
void expect_no_busy_wait(const char* path, const Run& waiting, std::string_view input) {
  if (waiting.status != 0) {
    return;  // failed already, perhaps before it waited
  }
  // The most of three runs without waiting: a runner's own processor time
  // (Node's compiler threads, Wine's) varies from run to run, on a busy
  // machine by more than the margin below.
  std::chrono::microseconds unhindered{};
  for (int run = 0; run != 3; ++run) {
    unhindered = std::max(unhindered, run_program(path, input).processor_time);
  }
  // A quarter of the time it waited once seen asleep, in which a program
  // that waits as it should uses none: a program that spins before it
  // sleeps uses processor time beyond it, however busy the machine.
  const auto margin = std::chrono::duration_cast<std::chrono::microseconds>(waiting.waited) / 4;
  if (unhindered >= margin) {
    GTEST_SKIP() << "the runner " << runner_command() << " uses " << unhindered.count()
                 << " us of processor time in a run without waiting, more than a quarter of the "
                 << waiting.waited.count()
                 << " ms waited: its own work would hide whether the program spins";
  }
  EXPECT_LT(waiting.processor_time - unhindered, margin)
      << path << " used " << waiting.processor_time.count() << " us of processor time ("
      << unhindered.count() << " us at most without waiting) while it waited "
      << waiting.waited.count() << " ms";
}

}  // namespace

Run run_with_unreadable_input(const char* path, UnreadableInput input, ErrorsTo errors_to) {
  PipedProgram program(path);
  if (!program.opened()) {
    return {};
  }
  program.input.read_end =
      input == UnreadableInput::directory ? open_file("/", O_RDONLY) : Descriptor();
  if (errors_to == ErrorsTo::closed) {
    program.errors.write_end.close();
  }
  program.start();
  return program.collect(PipedProgram::Draining::here,
                         [] { return std::chrono::milliseconds(-1); });
}

Run run_with_late_input(const char* path, std::initializer_list<std::string_view> pieces,
                        std::chrono::milliseconds pause) {
  PipedProgram program(path);
  if (!program.opened()) {
    return {};
  }
  // The flag belongs to the pipe's reading end, which the program shares.
  make_non_blocking(program.input.read_end);
  if (!is_non_blocking(program.input.read_end)) {
    ADD_FAILURE() << "the input pipe is not non-blocking";
    return {};
  }
  program.start();
  Descriptor& to_program = program.input.write_end;
  const std::string_view* next = pieces.begin();
  // Each piece goes once the program has taken everything before it and has
  // been asleep, waiting for more, for `pause`.
  WaitWatch watch(path, program.process(), pause);
  Run run = program.collect(PipedProgram::Draining::here, [&] {
    if (next != pieces.end()) {
      if (!watch.look(bytes_in(to_program) == 0, "for input, with the pipe empty,")) {
        return look_interval;
      }
      // Each piece is far smaller than the pipe, so it is written at once.
      write_at_once(to_program, *next, "send the input");
      if (++next != pieces.end()) {
        return look_interval;
      }
    }
    to_program.close();
    return std::chrono::milliseconds(-1);
  });
  run.waited = watch.waited();
  return run;
}

Run run_with_slowly_drained_output(const char* path, std::string_view input,
                                   std::chrono::milliseconds pause) {
  PipedProgram program(path);
  if (!program.opened()) {
    return {};
  }
  // The input fits in the pipe: all of it is there at the start.
  write_at_once(program.input.write_end, input, "send the input");
  program.input.write_end.close();
  // The smallest pipe, a page, filled all but a few bytes, and non-blocking
  // for the program, which shares the flag with this writing end.
  const Descriptor& into_pipe = program.output.write_end;
  const Descriptor& from_program = program.output.read_end;
  constexpr std::size_t room = 5;
  const int capacity = fcntl(into_pipe.get(), F_SETPIPE_SZ, 4096);
  if (capacity <= static_cast<int>(room)) {
    ADD_FAILURE() << "F_SETPIPE_SZ: " << std::strerror(errno);
    return {};
  }
  const std::string filler(static_cast<std::size_t>(capacity) - room, '#');
  write_at_once(into_pipe, filler, "fill the pipe");
  make_non_blocking(into_pipe);
  // Proven before the program starts: the pipe is non-blocking and holds all
  // but `room` bytes, so that a write of one byte more would block.
  const std::string one_byte_too_many(room + 1, '#');
  if (!is_non_blocking(into_pipe) || fcntl(into_pipe.get(), F_GETPIPE_SZ) != capacity ||
      bytes_in(from_program) != static_cast<int>(filler.size()) ||
      write(into_pipe.get(), one_byte_too_many.data(), one_byte_too_many.size()) >= 0 ||
      errno != EAGAIN) {
    ADD_FAILURE() << "the output pipe is not non-blocking with " << room << " bytes of room";
    return {};
  }
  program.start();
  // Drained a 64th of the pipe every 2 ms until the output ends, once the
  // program has been asleep, waiting for room, for `pause`; this end alone is
  // non-blocking, so that a slow program cannot hold the test.
  make_non_blocking(from_program);
  std::string drained;
  std::string chunk(static_cast<std::size_t>(capacity) / 64, '\0');
  WaitWatch watch(path, program.process(), pause);
  bool draining = false;
  Run run = program.collect(PipedProgram::Draining::by_act, [&] {
    if (!draining) {
      draining = watch.look(true, "for room to write");
      if (!draining) {
        return look_interval;
      }
    }
    const ssize_t received = read(from_program.get(), chunk.data(), chunk.size());
    if (received > 0) {
      drained.append(chunk.data(), static_cast<std::size_t>(received));
    }
    return std::chrono::milliseconds(received == 0 ? -1 : 2);
  });
  run.waited = watch.waited();
  drained += run.output;
  if (drained.compare(0, filler.size(), filler) != 0) {
    ADD_FAILURE() << "the filler did not come back whole";
  }
  run.output = drained.substr(std::min(filler.size(), drained.size()));
  return run;
}

void expect_read_error(const char* path, UnreadableInput input, std::string_view prompts) {
  if (input == UnreadableInput::closed) {
    skip_where_unavailable(Need::closed_input);
  }
  const Run run = run_with_unreadable_input(path, input);
  EXPECT_EQ(run.error, read_error_line(path, input));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, as_written(prompts));
}

void expect_write_error(const char* path, std::string_view input, OutputTo output_to) {
  const Run run = run_program(path, input, output_to);
  const char* const reason =
      output_to == OutputTo::full_device ? "No space left on device" : "Bad file descriptor";
  EXPECT_EQ(run.error, as_written(program_name(path) + ": write error: " + reason + "\n"));
  EXPECT_EQ(run.status, 1) << "the exit status after a write error";
}

void expect_late_answers(const char* path, const Dialogue& dialogue) {
  const std::size_t half = dialogue.input.size() / 2;
  const Run run =
      run_with_late_input(path, {dialogue.input.substr(0, half), dialogue.input.substr(half)},
                          std::chrono::milliseconds(300));
  expect_answers(run, dialogue);
  expect_no_busy_wait(path, run, dialogue.input);
}

void expect_slowly_drained_output(const char* path, const Dialogue& dialogue) {
  const Run run =
      run_with_slowly_drained_output(path, dialogue.input, std::chrono::milliseconds(600));
  expect_answers(run, dialogue);
  expect_no_busy_wait(path, run, dialogue.input);
}

void expect_few_transfers(const char* path, const Dialogue& dialogue) {
  skip_where_unavailable(Need::system_call_counts);
  // Each pair of runs differs in one transfer alone; the calls of the runner,
  // the loader and the exit are the same in both. With standard error closed,
  // the diagnostic's write fails before the kernel counts it.
  const Run told = run_with_unreadable_input(path, UnreadableInput::closed);
  const Run untold = run_with_unreadable_input(path, UnreadableInput::closed, ErrorsTo::closed);
  ASSERT_GE(untold.writes, 0) << "no counts of system calls in /proc/PID/io";
  EXPECT_EQ(told.error, read_error_line(path, UnreadableInput::closed));
  EXPECT_EQ(told.status, 1);
  EXPECT_EQ(untold.status, 1);
  EXPECT_EQ(told.writes - untold.writes, 1) << "the writes of the diagnostic " << told.error;
  // An empty input takes one read, which finds its end.
  const Run answered = run_program(path, dialogue.input);
  const Run unanswered = run_program(path, "");
  expect_answers(answered, dialogue);
  EXPECT_EQ(unanswered.error, "");
  EXPECT_EQ(unanswered.status, 0);
  EXPECT_EQ(answered.reads, unanswered.reads)
      << "reads of the input " << ::testing::PrintToString(std::string(dialogue.input))
      << " beside an empty input";
}

}  // namespace dialogue_testing

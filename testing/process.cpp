// SPDX-License-Identifier: MIT
#include "testing/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "testing/runners.hpp"

namespace dialogue_testing {
namespace {

// Runs a program as a child over three pipes, feeds its input, gathers what it writes and reports
// how it ended. A PipedProgram is constructed, checked with opened(), given other ends if wanted,
// started and then collected; collect ends in finish, which reaps the child. They share process_,
// which is positive only between a successful fork and that reaping. SIGPIPE is ignored here so
// that writing to a program that has already ended fails with EPIPE instead of killing the tests.
struct IgnoreBrokenPipes {
  IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }
};
const IgnoreBrokenPipes ignore_broken_pipes;

std::chrono::microseconds duration_of(const timeval& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

}  // namespace

// Never negative, since poll takes a negative timeout as no limit; a deadline already past gives
// 0.
int remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Makes one read per call. An interrupted read returns true so that the caller polls again; any
// other failure counts as the end.
bool drain(const Descriptor& descriptor, std::string& into) {
  char chunk[65536];
  const ssize_t received = read(descriptor.get(), chunk, sizeof chunk);
  if (received > 0) {
    into.append(chunk, static_cast<std::size_t>(received));
    return true;
  }
  return received < 0 && errno == EINTR;
}

// What starts the program is made here, before fork: the program to run,
// after the runner's words if there is a runner.
PipedProgram::PipedProgram(const char* path) : path_(path), words_(runner_words()) {
  // One failure is enough: what was opened closes with this object.
  for (Pipe* each : {&input, &output, &errors}) {
    *each = open_pipe();
    if (!each->read_end) {
      break;
    }
  }
  words_.push_back(program_to_run(path));
  // The pointers lead into the strings of words_, so words_ must not change once they are taken.
  for (std::string& word : words_) {
    arguments_.push_back(word.data());
  }
  arguments_.push_back(nullptr);
}

// After collect, process_ is -1 and nothing is left to do here. Otherwise finish reaps the killed
// child, so that no zombie remains.
PipedProgram::~PipedProgram() {
  if (process_ > 0) {
    kill(process_, SIGKILL);
    Run ended;
    finish(ended);
  }
}

bool PipedProgram::opened() const {
  return input.read_end && output.read_end && errors.read_end;
}

void PipedProgram::start(Session session) {
  const int standard[] = {input.read_end.get(), output.write_end.get(), errors.write_end.get()};
  process_ = fork();
  if (process_ == 0) {
    if (session == Session::own) {
      // Only the leader of a session can take a controlling terminal, so setsid comes first.
      setsid();
      ioctl(standard[STDIN_FILENO], TIOCSCTTY, 0);
    }
    // Every other descriptor of the harness closes at exec.
    for (int descriptor = 0; descriptor != 3; ++descriptor) {
      if (standard[descriptor] < 0) {
        close(descriptor);
      } else if (standard[descriptor] == descriptor) {
        // A descriptor already in its place gets no dup2, which would have given a copy without
        // close-on-exec, so the flag is cleared by hand.
        fcntl(descriptor, F_SETFD, 0);
      } else {
        dup2(standard[descriptor], descriptor);
      }
    }
    // An ignored signal stays ignored across exec, so the default is restored for the program.
    signal(SIGPIPE, SIG_DFL);
    execvp(arguments_[0], arguments_.data());
    // Unlike exit, _exit neither flushes the stdio buffers copied from the harness nor runs its
    // exit handlers.
    _exit(127);
  }
  if (process_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
  }
  // While the harness held a write end, reading the output would never reach its end.
  input.read_end.close();
  output.write_end.close();
  errors.write_end.close();
}

Run PipedProgram::collect(Draining draining,
                          const std::function<std::chrono::milliseconds()>& act) {
  Run run;
  const auto deadline = Clock::now() + run_limit;
  auto next_act = Clock::now();
  bool acting = true;
  bool output_open = true;
  bool error_open = true;
  while ((output_open || error_open) && Clock::now() < deadline) {
    if (acting && Clock::now() >= next_act) {
      const std::chrono::milliseconds wait = act();
      acting = wait.count() >= 0;
      next_act = Clock::now() + wait;
    }
    // Under by_act, standard output is left alone until `act` returns a negative time; collect
    // then takes the rest.
    const bool watch_output = output_open && !(acting && draining == Draining::by_act);
    pollfd watched[2] = {{output.read_end.get(), static_cast<short>(watch_output ? POLLIN : 0), 0},
                         {errors.read_end.get(), static_cast<short>(error_open ? POLLIN : 0), 0}};
    if (poll(watched, 2, remaining(acting ? std::min(next_act, deadline) : deadline)) < 0 &&
        errno != EINTR) {
      break;
    }
    // Any event leads to a read, as a hang-up may come without POLLIN. Poll reports hang-ups even
    // where no events were asked for, hence the test of watch_output.
    if (watch_output && watched[0].revents != 0) {
      output_open = drain(output.read_end, run.output);
    }
    if (error_open && watched[1].revents != 0) {
      error_open = drain(errors.read_end, run.error);
    }
  }
  if (output_open || error_open) {
    ADD_FAILURE() << path_ << " did not finish within " << run_limit.count() << " s";
    // Without the kill, finish could wait forever. SIGKILL is signal 9, so the status becomes 128
    // + 9 = 137.
    kill(process_, SIGKILL);
  }
  finish(run);
  return run;
}

// The counts of system calls are taken while the process has ended but is not
// yet reaped.
void PipedProgram::finish(Run& run) {
  if (process_ <= 0) {
    return;
  }
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(process_), &ended, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  // Where this cannot be opened, the loop reads nothing and the counts stay -1.
  std::ifstream counts("/proc/" + std::to_string(process_) + "/io");
  std::string field;
  long long count = 0;
  while (counts >> field >> count) {
    if (field == "syscr:") {
      run.reads = count;
    } else if (field == "syscw:") {
      run.writes = count;
    }
  }
  int status = 0;
  rusage usage{};
  while (wait4(process_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // The kernel may reuse the number once the child is reaped, so the destructor must not signal
  // it.
  process_ = -1;
  run.status = WIFEXITED(status)     ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
  run.processor_time = duration_of(usage.ru_utime) + duration_of(usage.ru_stime);
}

Run run_program(const char* path, std::string_view input, OutputTo output_to) {
  if (output_to == OutputTo::full_device) {
    skip_where_unavailable(Need::full_output);
  } else if (output_to == OutputTo::closed) {
    skip_where_unavailable(Need::closed_output);
  }
  PipedProgram program(path);
  if (!program.opened()) {
    return {};
  }
  if (output_to == OutputTo::full_device) {
    program.output.write_end = open_file("/dev/full", O_WRONLY);
  } else if (output_to == OutputTo::closed) {
    program.output.write_end.close();
  }
  // The input goes out as the pipe takes it, never blocking while output
  // waits: what fits is there before the program starts, the rest follows.
  Descriptor& to_program = program.input.write_end;
  make_non_blocking(to_program);
  std::size_t sent = 0;
  // Returns 1 ms, to be called again, when the pipe is full. On a pipe that holds 65,536 bytes, an
  // input of 100,000 leaves 34,464 for later calls. Any failure but EAGAIN and EINTR, such as
  // EPIPE from a program that has ended, drops the rest without failing the test.
  const auto send_input = [&] {
    while (sent < input.size()) {
      const ssize_t written = write(to_program.get(), input.data() + sent, input.size() - sent);
      if (written > 0) {
        sent += static_cast<std::size_t>(written);
      } else if (written < 0 && errno == EAGAIN) {
        return std::chrono::milliseconds(1);
      } else if (written == 0 || errno != EINTR) {
        break;
      }
    }
    // Closing the last write end is what gives the program its end of input.
    to_program.close();
    return std::chrono::milliseconds(-1);
  };
  send_input();
  program.start();
  return program.collect(PipedProgram::Draining::here,
                         [&] { return to_program ? send_input() : std::chrono::milliseconds(-1); });
}

}  // namespace dialogue_testing

// SPDX-License-Identifier: MIT
#include "testing/dialogue.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dialogue_testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds run_limit{60};
constexpr std::chrono::seconds prompt_limit{10};

// DIALOGUE_RUNNER, when set, is the command that starts each program, its
// words separated by blanks and the program's path appended: an emulator such
// as "qemu-s390x -L /usr/s390x-linux-gnu" for a foreign build, or wine. With
// DIALOGUE_PROGRAMS naming a folder, the tests run the program built at
// .../NAME as NAME in that folder instead, followed by DIALOGUE_PROGRAM_SUFFIX
// if that is set: installed programs, or another build of them. With
// DIALOGUE_WINDOWS_BUILD set, they run the Windows build of each program,
// NAME.exe in that folder.
const char* const runner = std::getenv("DIALOGUE_RUNNER");
const char* const programs_folder = std::getenv("DIALOGUE_PROGRAMS");
const char* const program_suffix = std::getenv("DIALOGUE_PROGRAM_SUFFIX");
const char* const windows_build = std::getenv("DIALOGUE_WINDOWS_BUILD");

// The program that the tests of the program built at `path` run.
std::string program_to_run(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  if (windows_build != nullptr) {
    return std::string(windows_build) + "/" + name + ".exe";
  }
  if (programs_folder != nullptr) {
    return std::string(programs_folder) + "/" + name +
           (program_suffix != nullptr ? program_suffix : "");
  }
  return path;
}

// What starts the program built at `path`, made before fork: the program to
// run, after the runner's words if there is a runner.
class Command {
 public:
  explicit Command(const char* path) {
    if (runner != nullptr) {
      std::istringstream words(runner);
      for (std::string word; words >> word;) {
        words_.push_back(word);
      }
    }
    words_.push_back(program_to_run(path));
    for (std::string& word : words_) {
      arguments_.push_back(word.data());
    }
    arguments_.push_back(nullptr);
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  [[noreturn]] void exec() const {
    signal(SIGPIPE, SIG_DFL);
    execvp(arguments_[0], arguments_.data());
    _exit(127);
  }

 private:
  std::vector<std::string> words_;
  std::vector<char*> arguments_;
};

// A Windows program writes its standard output in text mode, each newline as
// CR LF.
std::string as_written(std::string_view text) {
  if (windows_build == nullptr) {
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

// WebAssembly modules, which run under node:wasi (testing/wasi-runner.mjs).
const bool wasi_build = program_suffix != nullptr && std::string_view(program_suffix) == ".wasm";

// What a test sets up that a foreign build's runtime may not pass on as it is.
enum class Setting { full_output, closed_output, closed_input, terminal };

// Why the runtime of the programs under test cannot give `setting` its
// meaning, or nullptr where it can.
const char* unsupported_reason(Setting setting) {
  if (windows_build != nullptr) {
    switch (setting) {
      case Setting::full_output:
      case Setting::closed_output:
        return "a full or closed Linux descriptor reaches a Windows program only as Wine "
               "translates it";
      case Setting::terminal:
        return "under Wine a terminal becomes a Wine console, which redraws the output with "
               "control sequences of its own";
      case Setting::closed_input:
        return nullptr;
    }
  }
  if (wasi_build && (setting == Setting::closed_input || setting == Setting::closed_output)) {
    return "Node, which runs the module, reopens a closed standard descriptor as /dev/null as it "
           "starts";
  }
  return nullptr;
}

// Ends the running test as skipped when the runtime of the programs under test
// cannot give `setting` its meaning. Google Test takes an AssertionException
// for a result already reported, so the test stops here and checks nothing more.
void skip_where_unsupported(Setting setting) {
  const char* const reason = unsupported_reason(setting);
  if (reason == nullptr) {
    return;
  }
  [reason] { GTEST_SKIP() << reason; }();
  throw ::testing::AssertionException(
      ::testing::TestPartResult(::testing::TestPartResult::kSkip, __FILE__, __LINE__, reason));
}

// Closes each of `descriptors`.
void close_each(std::initializer_list<int> descriptors) {
  for (const int descriptor : descriptors) {
    close(descriptor);
  }
}

// Opens a pipe into each pair of descriptors; a failure fails the test.
bool open_pipes(std::initializer_list<int*> pairs) {
  for (int* pair : pairs) {
    if (pipe(pair) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::chrono::microseconds duration_of(const timeval& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

// Waits for the process to end and gives `run` its exit status, its counts of
// read and write system calls (taken while it has ended but is not yet reaped)
// and the processor time it used.
void finish(pid_t process, Run& run) {
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(process), &ended, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  std::ifstream counts("/proc/" + std::to_string(process) + "/io");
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
  while (wait4(process, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status)     ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
  run.processor_time = duration_of(usage.ru_utime) + duration_of(usage.ru_stime);
}

int exit_status(pid_t process) {
  Run run;
  finish(process, run);
  return run.status;
}

// Milliseconds left until `deadline`, for poll.
int remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Appends what `descriptor` has to `into`; false at its end.
bool drain(int descriptor, std::string& into) {
  char chunk[65536];
  const ssize_t received = read(descriptor, chunk, sizeof chunk);
  if (received > 0) {
    into.append(chunk, static_cast<std::size_t>(received));
    return true;
  }
  return received < 0 && errno == EINTR;
}

struct IgnoreBrokenPipes {
  IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }
};
const IgnoreBrokenPipes ignore_broken_pipes;

// Starts the program with `input` and `output` as its standard input and
// output (each closed when -1) and `error` as its standard error; the parent's
// ends of its pipes, `others`, are closed in it.
pid_t start_program(const Command& command, int input, int output, int error,
                    std::initializer_list<int> others) {
  const pid_t process = fork();
  if (process == 0) {
    const int standard[] = {input, output, error};
    for (int descriptor = 0; descriptor != 3; ++descriptor) {
      if (standard[descriptor] < 0) {
        close(descriptor);
      } else if (standard[descriptor] != descriptor) {
        dup2(standard[descriptor], descriptor);
      }
    }
    for (int descriptor : others) {
      if (descriptor > STDERR_FILENO) {
        close(descriptor);
      }
    }
    for (int descriptor : standard) {
      if (descriptor > STDERR_FILENO) {
        close(descriptor);
      }
    }
    command.exec();
  }
  return process;
}

// Collects standard output and standard error until both end, then the exit
// status. `act` is called whenever its time has come; it returns how long
// until it is to be called again, or a negative time when it is done. While
// `act` drains standard output itself, only standard error is collected here.
enum class Draining { here, by_act };

template <typename Act>
Run collect(const char* path, pid_t process, int output, int error, Draining draining, Act act) {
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
    const bool watch_output = output_open && !(acting && draining == Draining::by_act);
    pollfd watched[2] = {{output, static_cast<short>(watch_output ? POLLIN : 0), 0},
                         {error, static_cast<short>(error_open ? POLLIN : 0), 0}};
    if (poll(watched, 2, remaining(acting ? std::min(next_act, deadline) : deadline)) < 0 &&
        errno != EINTR) {
      break;
    }
    if (watch_output && watched[0].revents != 0) {
      output_open = drain(output, run.output);
    }
    if (error_open && watched[1].revents != 0) {
      error_open = drain(error, run.error);
    }
  }
  if (output_open || error_open) {
    ADD_FAILURE() << path << " did not finish within " << run_limit.count() << " s";
    kill(process, SIGKILL);
  }
  finish(process, run);
  return run;
}

}  // namespace

Run run_program(const char* path, std::string_view input, OutputTo output_to) {
  if (output_to != OutputTo::pipe) {
    skip_where_unsupported(output_to == OutputTo::full_device ? Setting::full_output
                                                              : Setting::closed_output);
  }
  const Command command(path);
  int to_program[2];
  int from_program[2];
  int errors_from_program[2];
  if (!open_pipes({to_program, from_program, errors_from_program})) {
    return {};
  }
  const int output = output_to == OutputTo::pipe          ? from_program[1]
                     : output_to == OutputTo::full_device ? open("/dev/full", O_WRONLY)
                                                          : -1;
  // The input goes out as the pipe takes it, never blocking while output
  // waits: what fits is there before the program starts, the rest follows.
  int input_descriptor = to_program[1];
  fcntl(input_descriptor, F_SETFL, O_NONBLOCK);
  std::size_t sent = 0;
  const auto send_input = [&] {
    while (sent < input.size()) {
      const ssize_t written = write(input_descriptor, input.data() + sent, input.size() - sent);
      if (written > 0) {
        sent += static_cast<std::size_t>(written);
      } else if (written < 0 && errno == EAGAIN) {
        return std::chrono::milliseconds(1);
      } else if (written == 0 || errno != EINTR) {
        break;
      }
    }
    close(input_descriptor);
    input_descriptor = -1;
    return std::chrono::milliseconds(-1);
  };
  send_input();
  const pid_t process =
      start_program(command, to_program[0], output, errors_from_program[1],
                    {input_descriptor, from_program[0], from_program[1], errors_from_program[0]});
  if (output != from_program[1] && output >= 0) {
    close(output);
  }
  close(to_program[0]);
  close(from_program[1]);
  close(errors_from_program[1]);
  Run run = collect(path, process, from_program[0], errors_from_program[0], Draining::here, [&] {
    return input_descriptor >= 0 ? send_input() : std::chrono::milliseconds(-1);
  });
  if (input_descriptor >= 0) {
    close(input_descriptor);
  }
  close(from_program[0]);
  close(errors_from_program[0]);
  return run;
}

void expect_dialogue(const char* path, const Dialogue& dialogue) {
  const Run run = run_program(path, dialogue.input);
  EXPECT_EQ(run.output, as_written(dialogue.output));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
}

std::string dialogue_name(const ::testing::TestParamInfo<Dialogue>& info) {
  return info.param.name;
}

void PrintTo(const Dialogue& dialogue, std::ostream* out) {
  *out << dialogue.name << " with input " << ::testing::PrintToString(std::string(dialogue.input));
}

Conversation::Conversation(const char* path, Channel channel) {
  if (channel != Channel::pipes) {
    skip_where_unsupported(Setting::terminal);
  }
  const Command command(path);
  int to_program[2] = {-1, -1};
  int from_program[2] = {-1, -1};
  int terminal = -1;
  if (channel == Channel::pipes) {
    if (!open_pipes({to_program, from_program})) {
      return;
    }
    input_ = to_program[1];
    output_ = from_program[0];
  } else {
    terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
      ADD_FAILURE() << "pseudo-terminal: " << std::strerror(errno);
      return;
    }
    input_ = terminal;
    output_ = terminal;
  }
  process_ = fork();
  if (process_ == 0) {
    if (channel == Channel::pipes) {
      dup2(to_program[0], STDIN_FILENO);
      dup2(from_program[1], STDOUT_FILENO);
      close_each({to_program[0], to_program[1], from_program[0], from_program[1]});
    } else {
      setsid();
      const int console = open(ptsname(terminal), O_RDWR);
      // A line-editing terminal, as a person has it, but without echo and
      // without output translation, so that the bytes read are the bytes written.
      termios settings{};
      tcgetattr(console, &settings);
      settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(console, TCSANOW, &settings);
      if (channel == Channel::non_blocking_terminal) {
        fcntl(console, F_SETFL, fcntl(console, F_GETFL) | O_NONBLOCK);
      }
      dup2(console, STDIN_FILENO);
      dup2(console, STDOUT_FILENO);
      close(console);
      close(terminal);
    }
    command.exec();
  }
  if (channel == Channel::pipes) {
    close(to_program[0]);
    close(from_program[1]);
  }
}

Conversation::~Conversation() {
  if (process_ > 0) {
    kill(process_, SIGKILL);
    exit_status(process_);
  }
  if (input_ >= 0) {
    close(input_);
  }
  if (output_ >= 0 && output_ != input_) {
    close(output_);
  }
}

bool Conversation::receive_until(std::size_t size) {
  const auto deadline = Clock::now() + prompt_limit;
  while (received_.size() < size) {
    pollfd watched{output_, POLLIN, 0};
    if (poll(&watched, 1, remaining(deadline)) <= 0 || !drain(output_, received_)) {
      return false;
    }
  }
  return true;
}

::testing::AssertionResult Conversation::expect(std::string_view text) {
  const std::string expected = as_written(text);
  const bool arrived = receive_until(matched_ + expected.size());
  const std::string_view written = std::string_view(received_).substr(matched_);
  if (!arrived || written.substr(0, expected.size()) != expected) {
    return ::testing::AssertionFailure()
           << "expected \"" << expected << "\" but the program wrote \"" << written << "\"";
  }
  matched_ += expected.size();
  return ::testing::AssertionSuccess();
}

void Conversation::send(std::string_view answer) {
  while (!answer.empty()) {
    const ssize_t written = write(input_, answer.data(), answer.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      ADD_FAILURE() << "could not send the answer: " << std::strerror(errno);
      return;
    }
    answer.remove_prefix(static_cast<std::size_t>(written));
  }
}

::testing::AssertionResult Conversation::expect_exit() {
  receive_until(std::string::npos);  // everything up to the end of the output
  const int status = exit_status(process_);
  process_ = -1;
  if (received_.size() != matched_ || status != 0) {
    return ::testing::AssertionFailure() << "exit status " << status << " after the extra output \""
                                         << received_.substr(matched_) << "\"";
  }
  return ::testing::AssertionSuccess();
}

void expect_conversation(const char* path, Conversation::Channel channel,
                         std::initializer_list<Turn> turns) {
  Conversation person(path, channel);
  for (const Turn& turn : turns) {
    ASSERT_TRUE(person.expect(turn.written));
    if (!turn.typed.empty()) {
      person.send(turn.typed);
    }
  }
  EXPECT_TRUE(person.expect_exit());
}

// Input and output that fail or would block.

namespace {

// What the program is called in its diagnostics: the name of its file.
std::string program_name(const char* path) {
  const std::string_view file(path);
  return std::string(file.substr(file.rfind('/') + 1));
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
int bytes_in(int pipe_end) {
  int count = 0;
  return ioctl(pipe_end, FIONREAD, &count) == 0 ? count : -1;
}

bool is_non_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

constexpr std::chrono::milliseconds look_interval{5};

// Tells a fault fixture when to give the program what it holds back: once the
// program has been seen asleep, with the fixture's condition holding, at each
// look for `pause`. Not seen so within the limit of a prompt, the test fails
// and the fixture goes on, so that the run ends. Counts how long it held back.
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
    const auto now = Clock::now();
    waited_ += std::chrono::duration_cast<std::chrono::milliseconds>(now - started_);
    asleep_ = false;
    started_ = now;
    deadline_ = now + prompt_limit;
    return true;
  }

  const char* path_;
  pid_t process_;
  std::chrono::milliseconds pause_;
  bool asleep_ = false;
  Clock::time_point since_{};
  Clock::time_point started_ = Clock::now();
  Clock::time_point deadline_ = started_ + prompt_limit;
  std::chrono::milliseconds waited_{};
};

// Runners that make system calls of their own while the program runs, or give
// it standard descriptors of their own, so that the kernel's counts for the
// process are not the program's. The reason, or null for none.
const char* reason_counts_are_not_the_programs() {
  if (windows_build != nullptr) {
    return "under Wine, each of the program's reads and writes becomes requests to the Wine "
           "server, themselves reads and writes, and a closed descriptor is no Windows handle";
  }
  if (wasi_build) {
    return "Node reads and writes for its own event loop and threads while the program runs, "
           "and opens /dev/null in place of a closed standard descriptor";
  }
  if (runner != nullptr) {
    return "an emulator such as qemu-user reads for itself, and not as often in every run of the "
           "same program, so that a count differs by one or two without a change in the program";
  }
#ifdef DIALOGUES_COVERAGE
  return "a coverage build's program reads and writes its counters' files at exit";
#else
  return nullptr;
#endif
}

// Expects `waiting`, a run that waited, to have used far less processor time
// than it waited, beyond what the same program uses when nothing makes it wait.
void expect_no_busy_wait(const char* path, const Run& waiting, std::string_view input) {
  if (waiting.status != 0) {
    return;  // failed already, perhaps before it waited
  }
  const Run unhindered = run_program(path, input);
  // A quarter of the time waited: a program that spins while it waits uses
  // nearly all of it, even on a busy machine.
  const auto margin = std::chrono::duration_cast<std::chrono::microseconds>(waiting.waited) / 4;
  if (unhindered.processor_time >= margin) {
    GTEST_SKIP() << "the runner " << (runner != nullptr ? runner : "(none)") << " uses "
                 << unhindered.processor_time.count()
                 << " us of processor time in a run without waiting, more than a quarter of the "
                 << waiting.waited.count()
                 << " ms waited: its own work would hide whether the program spins";
  }
  EXPECT_LT(waiting.processor_time - unhindered.processor_time, margin)
      << path << " used " << waiting.processor_time.count() << " us of processor time ("
      << unhindered.processor_time.count() << " us without waiting) while it waited "
      << waiting.waited.count() << " ms";
}

}  // namespace

Run run_with_unreadable_input(const char* path, UnreadableInput input, ErrorsTo errors_to) {
  const Command command(path);
  int from_program[2];
  int errors_from_program[2];
  if (!open_pipes({from_program, errors_from_program})) {
    return {};
  }
  const int directory = input == UnreadableInput::directory ? open("/", O_RDONLY) : -1;
  const pid_t process = start_program(command, directory, from_program[1],
                                      errors_to == ErrorsTo::pipe ? errors_from_program[1] : -1,
                                      {from_program[0], errors_from_program[0]});
  if (directory >= 0) {
    close(directory);
  }
  close(from_program[1]);
  close(errors_from_program[1]);
  Run run = collect(path, process, from_program[0], errors_from_program[0], Draining::here,
                    [] { return std::chrono::milliseconds(-1); });
  close(from_program[0]);
  close(errors_from_program[0]);
  return run;
}

Run run_with_late_input(const char* path, std::initializer_list<std::string_view> pieces,
                        std::chrono::milliseconds pause) {
  const Command command(path);
  int to_program[2];
  int from_program[2];
  int errors_from_program[2];
  if (!open_pipes({to_program, from_program, errors_from_program})) {
    return {};
  }
  // The flag belongs to the pipe's reading end, which the program shares.
  fcntl(to_program[0], F_SETFL, fcntl(to_program[0], F_GETFL) | O_NONBLOCK);
  if (!is_non_blocking(to_program[0])) {
    ADD_FAILURE() << "the input pipe is not non-blocking";
    close_each({to_program[0], to_program[1], from_program[0], from_program[1],
                errors_from_program[0], errors_from_program[1]});
    return {};
  }
  const pid_t process =
      start_program(command, to_program[0], from_program[1], errors_from_program[1],
                    {to_program[1], from_program[0], errors_from_program[0]});
  close(to_program[0]);
  close(from_program[1]);
  close(errors_from_program[1]);
  const std::string_view* next = pieces.begin();
  bool input_open = true;
  // Each piece goes once the program has taken everything before it and has
  // been asleep, waiting for more, for `pause`.
  WaitWatch watch(path, process, pause);
  Run run = collect(path, process, from_program[0], errors_from_program[0], Draining::here, [&] {
    if (next != pieces.end()) {
      if (!watch.look(bytes_in(to_program[1]) == 0, "for input, with the pipe empty,")) {
        return look_interval;
      }
      // Each piece is far smaller than the pipe, so it is written at once.
      if (write(to_program[1], next->data(), next->size()) != static_cast<ssize_t>(next->size())) {
        ADD_FAILURE() << "could not send the input: " << std::strerror(errno);
      }
      if (++next != pieces.end()) {
        return look_interval;
      }
    }
    close(to_program[1]);
    input_open = false;
    return std::chrono::milliseconds(-1);
  });
  run.waited = watch.waited();
  if (input_open) {
    close(to_program[1]);
  }
  close(from_program[0]);
  close(errors_from_program[0]);
  return run;
}

Run run_with_slowly_drained_output(const char* path, std::string_view input,
                                   std::chrono::milliseconds pause) {
  const Command command(path);
  int to_program[2];
  int from_program[2];
  int errors_from_program[2];
  if (!open_pipes({to_program, from_program, errors_from_program})) {
    return {};
  }
  const auto close_all = [&] {
    close_each({to_program[0], from_program[0], from_program[1], errors_from_program[0],
                errors_from_program[1]});
  };
  // The input fits in the pipe: all of it is there at the start.
  if (write(to_program[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "could not send the input: " << std::strerror(errno);
  }
  close(to_program[1]);
  // The smallest pipe, a page, filled all but a few bytes, and non-blocking
  // for the program, which shares the flag with this writing end.
  constexpr std::size_t room = 5;
  const int capacity = fcntl(from_program[1], F_SETPIPE_SZ, 4096);
  if (capacity <= static_cast<int>(room)) {
    ADD_FAILURE() << "F_SETPIPE_SZ: " << std::strerror(errno);
    close_all();
    return {};
  }
  const std::string filler(static_cast<std::size_t>(capacity) - room, '#');
  if (write(from_program[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
    ADD_FAILURE() << "could not fill the pipe: " << std::strerror(errno);
  }
  fcntl(from_program[1], F_SETFL, fcntl(from_program[1], F_GETFL) | O_NONBLOCK);
  // Proven before the program starts: the pipe is non-blocking and holds all
  // but `room` bytes, so that a write of one byte more would block.
  const std::string one_byte_too_many(room + 1, '#');
  if (!is_non_blocking(from_program[1]) || fcntl(from_program[1], F_GETPIPE_SZ) != capacity ||
      bytes_in(from_program[0]) != static_cast<int>(filler.size()) ||
      write(from_program[1], one_byte_too_many.data(), one_byte_too_many.size()) >= 0 ||
      errno != EAGAIN) {
    ADD_FAILURE() << "the output pipe is not non-blocking with " << room << " bytes of room";
    close_all();
    return {};
  }
  const pid_t process =
      start_program(command, to_program[0], from_program[1], errors_from_program[1],
                    {from_program[0], errors_from_program[0]});
  close(to_program[0]);
  close(from_program[1]);
  close(errors_from_program[1]);
  // Drained a 64th of the pipe every 2 ms until the output ends, once the
  // program has been asleep, waiting for room, for `pause`; this end alone is
  // non-blocking, so that a slow program cannot hold the test.
  fcntl(from_program[0], F_SETFL, fcntl(from_program[0], F_GETFL) | O_NONBLOCK);
  std::string drained;
  std::string chunk(static_cast<std::size_t>(capacity) / 64, '\0');
  WaitWatch watch(path, process, pause);
  bool draining = false;
  Run run = collect(path, process, from_program[0], errors_from_program[0], Draining::by_act, [&] {
    if (!draining) {
      draining = watch.look(true, "for room to write");
      if (!draining) {
        return look_interval;
      }
    }
    const ssize_t received = read(from_program[0], chunk.data(), chunk.size());
    if (received > 0) {
      drained.append(chunk.data(), static_cast<std::size_t>(received));
    }
    return std::chrono::milliseconds(received == 0 ? -1 : 2);
  });
  run.waited = watch.waited();
  close(from_program[0]);
  drained += run.output;
  if (drained.compare(0, filler.size(), filler) != 0) {
    ADD_FAILURE() << "the filler did not come back whole";
  }
  run.output = drained.substr(std::min(filler.size(), drained.size()));
  close(errors_from_program[0]);
  return run;
}

void expect_read_error(const char* path, UnreadableInput input, std::string_view prompts) {
  if (input == UnreadableInput::closed) {
    skip_where_unsupported(Setting::closed_input);
  }
  const Run run = run_with_unreadable_input(path, input);
  // Wine hands a Windows program either of them as a handle that its C
  // library's _read fails on with EINVAL; node:wasi fails fd_read on a
  // directory with EBADF.
  const char* const reason = windows_build != nullptr              ? "Invalid argument"
                             : wasi_build                          ? "Bad file descriptor"
                             : input == UnreadableInput::directory ? "Is a directory"
                                                                   : "Bad file descriptor";
  EXPECT_EQ(run.error, as_written(program_name(path) + ": read error: " + reason + "\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, as_written(prompts));
}

void expect_late_answers(const char* path, const Dialogue& dialogue) {
  const std::size_t half = dialogue.input.size() / 2;
  const Run run =
      run_with_late_input(path, {dialogue.input.substr(0, half), dialogue.input.substr(half)},
                          std::chrono::milliseconds(300));
  EXPECT_EQ(run.output, as_written(dialogue.output));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  expect_no_busy_wait(path, run, dialogue.input);
}

void expect_slowly_drained_output(const char* path, const Dialogue& dialogue) {
  const Run run =
      run_with_slowly_drained_output(path, dialogue.input, std::chrono::milliseconds(250));
  EXPECT_EQ(run.output, as_written(dialogue.output));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  expect_no_busy_wait(path, run, dialogue.input);
}

void expect_few_transfers(const char* path, const Dialogue& dialogue) {
  if (const char* reason = reason_counts_are_not_the_programs()) {
    GTEST_SKIP() << reason;
  }
  // Each pair of runs differs in one transfer alone; the calls of the runner,
  // the loader and the exit are the same in both. With standard error closed,
  // the diagnostic's write fails before the kernel counts it.
  const Run told = run_with_unreadable_input(path, UnreadableInput::closed);
  const Run untold = run_with_unreadable_input(path, UnreadableInput::closed, ErrorsTo::closed);
  ASSERT_GE(untold.writes, 0) << "no counts of system calls in /proc/PID/io";
  EXPECT_EQ(told.status, 1);
  EXPECT_EQ(untold.status, 1);
  EXPECT_EQ(told.writes - untold.writes, 1) << "the writes of the diagnostic " << told.error;
  // An empty input takes one read, which finds its end.
  const Run answered = run_program(path, dialogue.input);
  const Run unanswered = run_program(path, "");
  EXPECT_EQ(answered.status, 0);
  EXPECT_EQ(unanswered.status, 0);
  EXPECT_EQ(answered.reads, unanswered.reads)
      << "reads of the input " << ::testing::PrintToString(std::string(dialogue.input))
      << " beside an empty input";
}

}  // namespace dialogue_testing

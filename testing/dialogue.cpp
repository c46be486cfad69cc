// SPDX-License-Identifier: MIT
#include "testing/dialogue.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

int exit_status(int process) {
  int status = 0;
  while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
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
  run.status = exit_status(process);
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
  const pid_t process =
      start_program(command, to_program[0], output, errors_from_program[1],
                    {to_program[1], from_program[0], from_program[1], errors_from_program[0]});
  if (output != from_program[1] && output >= 0) {
    close(output);
  }
  close(to_program[0]);
  close(from_program[1]);
  close(errors_from_program[1]);

  // The input goes out as the pipe takes it, never blocking while output waits.
  int input_descriptor = to_program[1];
  fcntl(input_descriptor, F_SETFL, O_NONBLOCK);
  std::size_t sent = 0;
  Run run = collect(path, process, from_program[0], errors_from_program[0], Draining::here, [&] {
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
      for (int descriptor : {to_program[0], to_program[1], from_program[0], from_program[1]}) {
        close(descriptor);
      }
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

}  // namespace

Run run_with_unreadable_input(const char* path, UnreadableInput input) {
  const Command command(path);
  int from_program[2];
  int errors_from_program[2];
  if (!open_pipes({from_program, errors_from_program})) {
    return {};
  }
  const int directory = input == UnreadableInput::directory ? open("/", O_RDONLY) : -1;
  const pid_t process = start_program(command, directory, from_program[1], errors_from_program[1],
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
  const pid_t process =
      start_program(command, to_program[0], from_program[1], errors_from_program[1],
                    {to_program[1], from_program[0], errors_from_program[0]});
  close(to_program[0]);
  close(from_program[1]);
  close(errors_from_program[1]);
  const std::string_view* next = pieces.begin();
  bool started = false;
  bool input_open = true;
  Run run = collect(path, process, from_program[0], errors_from_program[0], Draining::here, [&] {
    if (!started) {
      started = true;
      return pause;
    }
    // Each piece is far smaller than the pipe, so it is written at once.
    if (next != pieces.end() &&
        write(to_program[1], next->data(), next->size()) != static_cast<ssize_t>(next->size())) {
      ADD_FAILURE() << "could not send the input: " << std::strerror(errno);
    }
    if (next != pieces.end() && ++next != pieces.end()) {
      return pause;
    }
    close(to_program[1]);
    input_open = false;
    return std::chrono::milliseconds(-1);
  });
  if (input_open) {
    close(to_program[1]);
  }
  close(from_program[0]);
  close(errors_from_program[0]);
  return run;
}

Run run_with_slowly_drained_output(const char* path, std::string_view input) {
  const Command command(path);
  int to_program[2];
  int from_program[2];
  int errors_from_program[2];
  if (!open_pipes({to_program, from_program, errors_from_program})) {
    return {};
  }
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
    return {};
  }
  const std::string filler(static_cast<std::size_t>(capacity) - room, '#');
  if (write(from_program[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
    ADD_FAILURE() << "could not fill the pipe: " << std::strerror(errno);
  }
  fcntl(from_program[1], F_SETFL, fcntl(from_program[1], F_GETFL) | O_NONBLOCK);
  const pid_t process =
      start_program(command, to_program[0], from_program[1], errors_from_program[1],
                    {from_program[0], errors_from_program[0]});
  close(to_program[0]);
  close(from_program[1]);
  close(errors_from_program[1]);
  // Drained a 64th of the pipe every 2 ms until the output ends; this end
  // alone is non-blocking, so that a slow program cannot hold the test.
  fcntl(from_program[0], F_SETFL, fcntl(from_program[0], F_GETFL) | O_NONBLOCK);
  std::string drained;
  std::string chunk(static_cast<std::size_t>(capacity) / 64, '\0');
  Run run = collect(path, process, from_program[0], errors_from_program[0], Draining::by_act, [&] {
    const ssize_t received = read(from_program[0], chunk.data(), chunk.size());
    if (received > 0) {
      drained.append(chunk.data(), static_cast<std::size_t>(received));
    }
    return std::chrono::milliseconds(received == 0 ? -1 : 2);
  });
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
}

void expect_slowly_drained_output(const char* path, const Dialogue& dialogue) {
  const Run run = run_with_slowly_drained_output(path, dialogue.input);
  EXPECT_EQ(run.output, as_written(dialogue.output));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
}

}  // namespace dialogue_testing

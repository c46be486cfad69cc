// SPDX-License-Identifier: MIT
#ifndef TESTING_DIALOGUE_HPP
#define TESTING_DIALOGUE_HPP

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

// Runs a built program as its users do: bytes in on standard input, the bytes
// it writes and its exit status out.
//
// With DIALOGUE_RUNNER set, each program is started by that command (its words
// separated by blanks), such as an emulator for a foreign build. With
// DIALOGUE_PROGRAMS naming a folder, the programs in it run instead (NAME, or
// NAME followed by DIALOGUE_PROGRAM_SUFFIX), such as installed programs. With
// DIALOGUE_WINDOWS_BUILD naming a folder, each program's Windows build in it
// (NAME.exe) runs instead, usually with wine as the runner. Its newlines are
// then expected as CR LF; tests that have no Windows meaning there (a terminal,
// a full or closed descriptor) are skipped. Programs with the suffix .wasm are
// WebAssembly modules run under Node's node:wasi; Node reopens a closed standard
// descriptor as /dev/null as it starts, so the tests of one are skipped.
namespace dialogue_testing {

// One row of a program's table: what is typed, and every byte written back.
struct Dialogue {
  const char* name;
  std::string_view input;
  std::string_view output;
};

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
  // How long a fault fixture held back what the program waits for: the late
  // input, or room in the output pipe.
  std::chrono::milliseconds waited{};
};

// Runs `path` with all of `input` at once, then the end of input. As much of it
// as fits in the pipe is there before the program starts.
Run run_program(const char* path, std::string_view input, OutputTo output_to = OutputTo::pipe);

// Checks one row: exact output, nothing on standard error, exit status 0.
void expect_dialogue(const char* path, const Dialogue& dialogue);

std::string dialogue_name(const ::testing::TestParamInfo<Dialogue>& info);

// Shows a row in test reports by its name and input.
void PrintTo(const Dialogue& dialogue, std::ostream* out);

// A live dialogue in which each answer is sent only once the prompt before it
// has appeared, as a person at a console would do.
class Conversation {
 public:
  // A non-blocking terminal is one that a parent left set O_NONBLOCK.
  enum class Channel { pipes, terminal, non_blocking_terminal };

  Conversation(const char* path, Channel channel);
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  ~Conversation();

  // Succeeds once the program, without further input, has written exactly
  // `text` after what earlier expectations matched.
  ::testing::AssertionResult expect(std::string_view text);
  void send(std::string_view answer);
  // Succeeds when the program has written nothing more and exited with status 0.
  ::testing::AssertionResult expect_exit();

 private:
  bool receive_until(std::size_t size);

  int process_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string received_;
  std::size_t matched_ = 0;
};

// One turn of a live dialogue: what the program writes, then what is typed in
// answer (nothing after the last turn).
struct Turn {
  std::string_view written;
  std::string_view typed = {};
};

// Holds the dialogue turn by turn, typing each answer only once everything
// before it has been written, then expects the program to exit with status 0.
void expect_conversation(const char* path, Conversation::Channel channel,
                         std::initializer_list<Turn> turns);

// Input and output that fail or would block.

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
void expect_few_transfers(const char* path, const Dialogue& dialogue);

}  // namespace dialogue_testing

// Declares SUITE, the tests of the program built at PROGRAM_PATH on input and
// output that fail or would block, and of its system calls: PROMPTS is what it
// writes before its first read, DIALOGUE a row of its table whose input ends in
// a newline after the last answer.
#define DIALOGUE_FAULT_TESTS(SUITE, PROMPTS, DIALOGUE)                                           \
  TEST(SUITE, ADirectoryAsInputIsAReadError) {                                                   \
    dialogue_testing::expect_read_error(PROGRAM_PATH,                                            \
                                        dialogue_testing::UnreadableInput::directory, PROMPTS);  \
  }                                                                                              \
  TEST(SUITE, AClosedInputIsAReadError) {                                                        \
    dialogue_testing::expect_read_error(PROGRAM_PATH, dialogue_testing::UnreadableInput::closed, \
                                        PROMPTS);                                                \
  }                                                                                              \
  TEST(SUITE, WaitsForLateAnswersOnANonBlockingPipe) {                                           \
    dialogue_testing::expect_late_answers(PROGRAM_PATH, DIALOGUE);                               \
  }                                                                                              \
  TEST(SUITE, WaitsForRoomOnANonBlockingOutputPipe) {                                            \
    dialogue_testing::expect_slowly_drained_output(PROGRAM_PATH, DIALOGUE);                      \
  }                                                                                              \
  TEST(SUITE, TransfersInFewSystemCalls) {                                                       \
    dialogue_testing::expect_few_transfers(PROGRAM_PATH, DIALOGUE);                              \
  }

// Declares SUITE, the table-driven dialogue test of the program built at
// PROGRAM_PATH, with one test per row of TABLE.
#define DIALOGUE_TABLE_TEST(SUITE, TABLE)                                       \
  class SUITE : public ::testing::TestWithParam<dialogue_testing::Dialogue> {}; \
  TEST_P(SUITE, AnswersByteForByte) {                                           \
    dialogue_testing::expect_dialogue(PROGRAM_PATH, GetParam());                \
  }                                                                             \
  INSTANTIATE_TEST_SUITE_P(, SUITE, ::testing::ValuesIn(TABLE), dialogue_testing::dialogue_name)

#endif

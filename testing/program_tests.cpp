// SPDX-License-Identifier: MIT
// The dialogue tests of every program, registered as the executable starts from
// the program's table (testing/dialogue_table.hpp). The build lists the
// programs of programs.txt in programs_under_test.inc, each as its name, its
// table and the executable the tests run. A program's suites are named after
// it, capitalised: Name, with a test for each row, NameFaults, NameOutput and
// NameConversation; a table that cannot be read is one failing test,
// Name.ReadsItsTable, and the other programs' tests run. A run of one test
// reads its own program's table alone.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "testing/dialogue.hpp"
#include "testing/dialogue_table.hpp"

namespace {

using dialogue_testing::Dialogue;

struct ProgramUnderTest {
  const char* name;
  const char* table;
  const char* path;
};

constexpr ProgramUnderTest programs_under_test[] = {
#include "programs_under_test.inc"
};

// A test that runs `body`.
class Check : public ::testing::Test {
 public:
  explicit Check(std::function<void()> body) : body_(std::move(body)) {}

  void TestBody() override { body_(); }

 private:
  std::function<void()> body_;
};

// Registers the test SUITE.NAME, placed at the table `file`, with `value` as
// its parameter in the reports.
void register_check(const std::string& suite, const std::string& name, const char* file,
                    std::function<void()> body, const char* value = nullptr) {
  ::testing::RegisterTest(
      suite.c_str(), name.c_str(), nullptr, value, file, 1,
      [body = std::move(body)]() -> ::testing::Test* { return new Check(body); });
}

// The name of a program's first suite: its own, capitalised (programs.txt's
// names are of lowercase letters and digits).
std::string suite_of(const char* program) {
  std::string suite = program;
  suite[0] = static_cast<char>(suite[0] - 'a' + 'A');
  return suite;
}

// Whether the tests that --gtest_filter selects may be among `program`'s: the
// run of one test by its name, as ctest runs each, reads no other program's
// table.
bool selected(const char* program) {
  const std::string filter = GTEST_FLAG_GET(filter);
  if (filter.find_first_of("*?:-") != std::string::npos) {
    return true;
  }
  const std::string suite = filter.substr(0, filter.find('.'));
  const std::string first = suite_of(program);
  return suite == first || suite == first + "Faults" || suite == first + "Output" ||
         suite == first + "Conversation";
}

// A program's table and the rows its tests take, which point into it: kept
// where they are made, for the tests to use as they run.
struct Program {
  ProgramUnderTest listed;
  dialogue_testing::DialogueTable table;
  std::vector<Dialogue> dialogues;
};

void register_tests(const Program& program) {
  const char* const path = program.listed.path;
  const char* const file = program.listed.table;
  const std::string suite = suite_of(program.listed.name);

  // One test for each row.
  for (const Dialogue& dialogue : program.dialogues) {
    register_check(
        suite, std::string("AnswersByteForByte/") + dialogue.name, file,
        [path, &dialogue] { dialogue_testing::expect_dialogue(path, dialogue); },
        ::testing::PrintToString(dialogue).c_str());
  }

  // Standard input unreadable (read errors) or non-blocking, standard output
  // non-blocking and slow to take the bytes, and the system calls of each
  // transfer.
  const std::string& prompts = program.table.first_prompts;
  const Dialogue& faulted = program.dialogues[program.table.fault_row];
  const std::string faults = suite + "Faults";
  using dialogue_testing::UnreadableInput;
  register_check(faults, "ADirectoryAsInputIsAReadError", file, [path, &prompts] {
    dialogue_testing::expect_read_error(path, UnreadableInput::directory, prompts);
  });
  register_check(faults, "AClosedInputIsAReadError", file, [path, &prompts] {
    dialogue_testing::expect_read_error(path, UnreadableInput::closed, prompts);
  });
  register_check(faults, "WaitsForLateAnswersOnANonBlockingPipe", file,
                 [path, &faulted] { dialogue_testing::expect_late_answers(path, faulted); });
  register_check(faults, "WaitsForRoomOnANonBlockingOutputPipe", file, [path, &faulted] {
    dialogue_testing::expect_slowly_drained_output(path, faulted);
  });
  register_check(faults, "TransfersInFewSystemCalls", file,
                 [path, &faulted] { dialogue_testing::expect_few_transfers(path, faulted); });

  // A full or closed standard output.
  register_check(suite + "Output", "FullDeviceIsAWriteError", file, [path, &faulted] {
    dialogue_testing::expect_write_error(path, faulted.input,
                                         dialogue_testing::OutputTo::full_device);
  });
  register_check(suite + "Output", "ClosedOutputIsAWriteError", file, [path, &faulted] {
    dialogue_testing::expect_write_error(path, faulted.input, dialogue_testing::OutputTo::closed);
  });

  // Each conversation, once for each of its tests, on that test's channel.
  for (const auto& conversation : program.table.conversations) {
    for (const auto& [test, channel] : conversation.tests) {
      register_check(suite + "Conversation", test, file, [path, &conversation, channel = channel] {
        dialogue_testing::expect_table_conversation(path, channel, conversation);
      });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A deque keeps each program where it was made, as the rows point into it.
  static std::deque<Program> programs;
  for (const ProgramUnderTest& listed : programs_under_test) {
    if (!selected(listed.name)) {
      continue;
    }
    try {
      Program& program = programs.emplace_back(
          Program{listed, dialogue_testing::read_dialogue_table(listed.table), {}});
      program.dialogues = program.table.dialogues();
      register_tests(program);
    } catch (const dialogue_testing::TableError& error) {
      register_check(suite_of(listed.name), "ReadsItsTable", listed.table,
                     [message = std::string(error.what())] { FAIL() << message; });
    }
  }
  return RUN_ALL_TESTS();
}

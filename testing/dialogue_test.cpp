// SPDX-License-Identifier: MIT
// The harness's own tests: each check passes a fixture that answers and exits
// with status 0 (or 1 at a read error), and fails the same fixture killed by a
// signal after the same output, which the harness sees as status 128 + 15.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "testing/dialogue.hpp"

namespace dialogue_testing {
namespace {

const Dialogue answer{"EchoesTheAnswer", "7\n", "Number: 7\n"};

struct Check {
  const char* name;
  void (*run)(const char* path);
};

const Check checks[] = {
    {"Table", [](const char* path) { expect_dialogue(path, answer); }},
    {"Conversation",
     [](const char* path) {
       expect_conversation(path, Conversation::Channel::pipes, {{"Number: ", "7\n"}, {"7\n"}});
     }},
    {"ReadError",
     [](const char* path) { expect_read_error(path, UnreadableInput::directory, "Number: "); }},
    {"LateAnswers", [](const char* path) { expect_late_answers(path, answer); }},
    {"SlowlyDrainedOutput", [](const char* path) { expect_slowly_drained_output(path, answer); }},
};

void PrintTo(const Check& check, std::ostream* out) {
  *out << check.name;
}

class HarnessChecks : public ::testing::TestWithParam<Check> {};

TEST_P(HarnessChecks, PassAProgramThatExits) {
  GetParam().run(EXITING_FIXTURE_PATH);
}

TEST_P(HarnessChecks, FailAProgramKilledByASignal) {
  EXPECT_NONFATAL_FAILURE(GetParam().run(DYING_FIXTURE_PATH), "143");
}

std::string check_name(const ::testing::TestParamInfo<Check>& check) {
  return check.param.name;
}

INSTANTIATE_TEST_SUITE_P(, HarnessChecks, ::testing::ValuesIn(checks), check_name);

TEST(HarnessRuns, GiveADeathBySignalAs128PlusItsNumber) {
  const dialogue_testing::Run run = run_program(DYING_FIXTURE_PATH, answer.input);
  EXPECT_EQ(run.output, answer.output);
  EXPECT_EQ(run.status, 128 + SIGTERM);
}

}  // namespace
}  // namespace dialogue_testing

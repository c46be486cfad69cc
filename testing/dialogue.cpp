// SPDX-License-Identifier: MIT
#include "testing/dialogue.hpp"

#include "testing/runners.hpp"

namespace dialogue_testing {

void expect_answers(const Run& run, const Dialogue& dialogue) {
  // EXPECT rather than ASSERT: a wrong output still lets standard error and the status be
  // reported.
  EXPECT_EQ(run.output, as_written(dialogue.output));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
}

void expect_dialogue(const char* path, const Dialogue& dialogue) {
  expect_answers(run_program(path, dialogue.input), dialogue);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Dialogue's namespace.
void PrintTo(const Dialogue& dialogue, std::ostream* out) {
  *out << dialogue.name << " with input " << ::testing::PrintToString(std::string(dialogue.input));
}

}  // namespace dialogue_testing

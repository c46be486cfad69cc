// SPDX-License-Identifier: MIT
// The dialogue tests of one program, as its table gives them
// (testing/dialogue_table.hpp). The build compiles this file once for each
// program, with PROGRAM_PATH, DIALOGUE_TABLE (the table's path)
// and DIALOGUE_SUITE (the name, capitalised, that begins every suite's name).
#include <gtest/gtest.h>

#include <iostream>

#include "testing/dialogue.hpp"
#include "testing/dialogue_table.hpp"

namespace {

using dialogue_testing::DialogueTable;

#define SUITE_JOINED(suite, part) suite##part
#define SUITE_NAMED(suite, part) SUITE_JOINED(suite, part)
#define SUITE_STRING(suite) #suite
#define SUITE_NAME(suite) SUITE_STRING(suite)

// Read by main before Google Test takes the rows.
const DialogueTable* table = nullptr;

const std::vector<dialogue_testing::Dialogue>& dialogues() {
  static const std::vector<dialogue_testing::Dialogue> rows = table->dialogues();
  return rows;
}

// One test for each row.
DIALOGUE_TABLE_TEST(DIALOGUE_SUITE, dialogues());

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes, and the system calls of each
// transfer.
DIALOGUE_FAULT_TESTS(SUITE_NAMED(DIALOGUE_SUITE, Faults), table->first_prompts,
                     dialogues()[table->fault_row]);

TEST(SUITE_NAMED(DIALOGUE_SUITE, Output), FullDeviceIsAWriteError) {
  dialogue_testing::expect_write_error(PROGRAM_PATH, dialogues()[table->fault_row].input,
                                       dialogue_testing::OutputTo::full_device);
}

TEST(SUITE_NAMED(DIALOGUE_SUITE, Output), ClosedOutputIsAWriteError) {
  dialogue_testing::expect_write_error(PROGRAM_PATH, dialogues()[table->fault_row].input,
                                       dialogue_testing::OutputTo::closed);
}

// One conversation on one channel.
class ConversationTest : public ::testing::Test {
 public:
  ConversationTest(const dialogue_testing::TableConversation& conversation,
                   dialogue_testing::Conversation::Channel channel)
      : conversation_(conversation), channel_(channel) {}

  void TestBody() override {
    dialogue_testing::expect_table_conversation(PROGRAM_PATH, channel_, conversation_);
  }

 private:
  const dialogue_testing::TableConversation& conversation_;
  dialogue_testing::Conversation::Channel channel_;
};

// Each conversation of the table, once for each of its tests.
void register_conversations() {
  for (const auto& conversation : table->conversations) {
    for (const auto& [name, channel] : conversation.tests) {
      ::testing::RegisterTest(SUITE_NAME(SUITE_NAMED(DIALOGUE_SUITE, Conversation)), name.c_str(),
                              nullptr, nullptr, DIALOGUE_TABLE, 1,
                              [&conversation, channel = channel]() -> ::testing::Test* {
                                return new ConversationTest(conversation, channel);
                              });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    static const DialogueTable read = dialogue_testing::read_dialogue_table(DIALOGUE_TABLE);
    table = &read;
  } catch (const dialogue_testing::TableError& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  register_conversations();
  return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPT "\nBitte geben Sie einen Wert ein: "
#define PASSED "\nCongratulations!\n\n"
#define FAILED "\nSorry, you have failed .. Try again.\n\n"

const Dialogue dialogues[] = {
    {"SixtyPasses", "60\n", PROMPT PASSED},
    {"FiftyNineFails", "59\n", PROMPT FAILED},
    {"HundredPasses", "100\n", PROMPT PASSED},
    {"LargestIntegerPasses", "2147483647\n", PROMPT PASSED},
    {"NegativeFails", "-1\n", PROMPT FAILED},
    {"SmallestIntegerFails", "-2147483648\n", PROMPT FAILED},
    {"GoesOnAtTheEndOfInput", "", PROMPT FAILED},
};

DIALOGUE_TABLE_TEST(Passmark, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(PassmarkFaults, PROMPT, dialogues[0]);

// The answer is sent only after the prompt has been seen, so a prompt left in a
// buffer fails here.
TEST(PassmarkConversation, AtATerminal) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::terminal,
                      {
                          {PROMPT, "75\n"},
                          {PASSED},
                      });
}

}  // namespace

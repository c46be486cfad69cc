// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPT "Enter your grade: "
#define EXCELLENT "Exellent Job!\n"
#define NOT_BAD "Not bad ...\n"
#define FAILED "Oh... You didn't pass.\n"

const Dialogue dialogues[] = {
    {"EightyIsExcellent", "80\n", PROMPT "Grade: 80\n" EXCELLENT},
    {"SeventyNineIsNotBad", "79\n", PROMPT "Grade: 79\n" NOT_BAD},
    {"SixtyIsNotBad", "60\n", PROMPT "Grade: 60\n" NOT_BAD},
    {"FiftyNineFails", "59\n", PROMPT "Grade: 59\n" FAILED},
    {"HasNoUpperBound", "150\n", PROMPT "Grade: 150\n" EXCELLENT},
    {"LargestIntegerIsExcellent", "2147483647\n", PROMPT "Grade: 2147483647\n" EXCELLENT},
    {"NegativeFails", "-3\n", PROMPT "Grade: -3\n" FAILED},
    {"NegativeEightyFails", "-80\n", PROMPT "Grade: -80\n" FAILED},
    {"SmallestIntegerFails", "-2147483648\n", PROMPT "Grade: -2147483648\n" FAILED},
    {"EchoesTheWrappedScore", "4294967376\n", PROMPT "Grade: 80\n" EXCELLENT},
    {"GoesOnAtTheEndOfInput", "", PROMPT "Grade: 0\n" FAILED},
};

DIALOGUE_TABLE_TEST(Scoreremark, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(ScoreremarkFaults, PROMPT, dialogues[0]);

// The answer is sent only after the prompt has been seen, so a prompt left in a
// buffer fails here.
TEST(ScoreremarkConversation, ThroughPipes) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::pipes,
                      {
                          {PROMPT, "65\n"},
                          {"Grade: 65\n" NOT_BAD},
                      });
}

}  // namespace

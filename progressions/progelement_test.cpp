// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

// A macro and not a constant, because adjacent string literals join at compile time and each row
// below can append its own result. The prompts follow one another without line breaks, since the
// typed answers never appear in the program's output.
#define PROMPTS                             \
  "Hello to your n-th Term calculation!\n"  \
  "Enter start value: "                     \
  "Enter the distance between the values: " \
  "Enter the number of calculations: "

// In ProductWrapsBeforeTheSum, 99999 * 100000 = 9999900000 leaves 1409965408 modulo 2^32, and
// adding the start of 1 gives 1409965409. In GoesOnAtTheEndOfInput the missing distance counts as
// 0, so the product is 0 and the start of 7 remains.
const Dialogue dialogues[] = {
    {"GivesTheFourthElement", "2\n3\n4\n", PROMPTS "\nThe n-th term is: 11\n"},
    {"GivesTheStartAtPositionOne", "5 7 1", PROMPTS "\nThe n-th term is: 5\n"},
    {"StepsBackAtPositionZero", "5 7 0", PROMPTS "\nThe n-th term is: -2\n"},
    {"StepsBackTwiceAtPositionMinusOne", "5 7 -1", PROMPTS "\nThe n-th term is: -9\n"},
    {"FallsWithANegativeDistance", "10 -4 3", PROMPTS "\nThe n-th term is: 2\n"},
    {"ReadsDecimalNotOctal", "012 3 2", PROMPTS "\nThe n-th term is: 15\n"},
    {"SumWrapsAboveTheLargestInteger", "2147483647 1 2",
     PROMPTS "\nThe n-th term is: -2147483648\n"},
    {"SumWrapsBelowTheSmallestInteger", "-2147483648 -1 2",
     PROMPTS "\nThe n-th term is: 2147483647\n"},
    {"ProductWrapsBeforeTheSum", "1 100000 100000", PROMPTS "\nThe n-th term is: 1409965409\n"},
    {"PositionBeforeTheSmallestIntegerWraps", "0 1 -2147483648",
     PROMPTS "\nThe n-th term is: 2147483647\n"},
    {"GoesOnAtTheEndOfInput", "7", PROMPTS "\nThe n-th term is: 7\n"},
};

DIALOGUE_TABLE_TEST(Progelement, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(ProgelementFaults,
                     "Hello to your n-th Term calculation!\nEnter start value: ", dialogues[0]);

// Each answer is sent only after its prompt has been seen, so a prompt written
// after its read fails here.
TEST(ProgelementConversation, AsksBeforeEachRead) {
  // Each expected text is matched from where the previous one ended, so the turns must together
  // spell out the whole output; anything left over fails the final exit check. The last turn types
  // nothing: 2 + (4 - 1) * 3 = 11 ends the run.
  expect_conversation(PROGRAM_PATH, Conversation::Channel::pipes,
                      {
                          {"Hello to your n-th Term calculation!\nEnter start value: ", "2\n"},
                          {"Enter the distance between the values: ", "3\n"},
                          {"Enter the number of calculations: ", "4\n"},
                          {"\nThe n-th term is: 11\n"},
                      });
}

}  // namespace

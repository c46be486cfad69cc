// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPTS "Enter first nubmer: Enter second nubmer: Enter third nubmer: "
#define EXTREMES(max, min) \
  "MAXIMUM between 3 numbers = " max "\nMINIMUM between 3 numbers = " min "\n"

// The first six rows are every order of three distinct numbers: the largest and
// the smallest may each come first, second or third.
const Dialogue dialogues[] = {
    {"Rising", "1\n2\n3\n", PROMPTS EXTREMES("3", "1")},
    {"Falling", "3 2 1", PROMPTS EXTREMES("3", "1")},
    {"LargestSecondSmallestThird", "2 3 1", PROMPTS EXTREMES("3", "1")},
    {"LargestSecondSmallestFirst", "1 3 2", PROMPTS EXTREMES("3", "1")},
    {"LargestFirstSmallestSecond", "5 1 3", PROMPTS EXTREMES("5", "1")},
    {"LargestThirdSmallestSecond", "2 1 3", PROMPTS EXTREMES("3", "1")},
    {"AllEqual", "2 2 2", PROMPTS EXTREMES("2", "2")},
    {"Negatives", "-5 0 -7", PROMPTS EXTREMES("0", "-7")},
    {"ExtremesOfTheRange", "0 2147483647 -2147483648",
     PROMPTS EXTREMES("2147483647", "-2147483648")},
    {"WrapsAroundAtThirtyTwoBits", "2147483648 0 -2147483649",
     PROMPTS EXTREMES("2147483647", "-2147483648")},
    // Leading zeros are decimal here: 010 is ten, and 011 eleven.
    {"ReadsDecimalOnly", "010 9 011", PROMPTS EXTREMES("11", "9")},
};

DIALOGUE_TABLE_TEST(Trioextremes, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(TrioextremesFaults, "Enter first nubmer: ", dialogues[0]);

// Each answer is sent only after its prompt has been seen, so a prompt written
// after its read fails here.
TEST(TrioextremesConversation, AtATerminal) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::terminal,
                      {
                          {"Enter first nubmer: ", "4\n"},
                          {"Enter second nubmer: ", "-9\n"},
                          {"Enter third nubmer: ", "6\n"},
                          {EXTREMES("6", "-9")},
                      });
}

}  // namespace

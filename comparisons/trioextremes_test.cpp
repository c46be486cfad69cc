#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;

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

// Each answer is sent only after its prompt has been seen, so a prompt written
// after its read fails here.
TEST(TrioextremesConversation, AtATerminal) {
  Conversation person(PROGRAM_PATH, Conversation::Channel::terminal);
  ASSERT_TRUE(person.expect("Enter first nubmer: "));
  person.send("4\n");
  ASSERT_TRUE(person.expect("Enter second nubmer: "));
  person.send("-9\n");
  ASSERT_TRUE(person.expect("Enter third nubmer: "));
  person.send("6\n");
  ASSERT_TRUE(person.expect(EXTREMES("6", "-9")));
  EXPECT_TRUE(person.expect_exit());
}

}  // namespace

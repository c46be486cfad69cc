// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPT "Geben Sie eine dreistellige Zahl ein: \n"
#define DIGITS(first, second, third) \
  PROMPT "first: " first "\nsecond: " second "\nthird: " third "\n"

const Dialogue dialogues[] = {
    {"RisingDigitsAscend", "123\n", DIGITS("1", "2", "3") "ASCENDING\n"},
    {"FallingDigitsDoNotAscend", "321\n", DIGITS("3", "2", "1") "NOT ASCENDING\n"},
    {"EqualLeadingDigitsDoNotAscend", "112\n", DIGITS("1", "1", "2") "NOT ASCENDING\n"},
    {"EqualTrailingDigitsDoNotAscend", "122\n", DIGITS("1", "2", "2") "NOT ASCENDING\n"},
    {"AFallAtTheEndDoesNotAscend", "132\n", DIGITS("1", "3", "2") "NOT ASCENDING\n"},
    {"AFallAtTheStartDoesNotAscend", "213\n", DIGITS("2", "1", "3") "NOT ASCENDING\n"},
    // Fewer digits give leading zero digits.
    {"TwoDigitsAscendFromZero", "45\n", DIGITS("0", "4", "5") "ASCENDING\n"},
    {"OneDigitDoesNotAscend", "7\n", DIGITS("0", "0", "7") "NOT ASCENDING\n"},
    {"ZeroDoesNotAscend", "0\n", DIGITS("0", "0", "0") "NOT ASCENDING\n"},
    // More digits all go into the first.
    {"FourDigitsPutTwoIntoTheFirst", "1234\n", DIGITS("12", "3", "4") "NOT ASCENDING\n"},
    {"SplitsTheLargestInteger", "2147483647\n", DIGITS("21474836", "4", "7") "NOT ASCENDING\n"},
    {"SplitsTheSmallestInteger", "-2147483648\n",
     DIGITS("-21474836", "-4", "-8") "NOT ASCENDING\n"},
    // Division truncates toward zero, so every digit of a negative number is negative.
    {"NegativeDigitsFall", "-123\n", DIGITS("-1", "-2", "-3") "NOT ASCENDING\n"},
    {"NegativeDigitsRise", "-321\n", DIGITS("-3", "-2", "-1") "ASCENDING\n"},
    // The prefix chooses the base.
    {"ReadsHexadecimal", "0x7B\n", DIGITS("1", "2", "3") "ASCENDING\n"},
    {"ReadsOctal", "012\n", DIGITS("0", "1", "0") "NOT ASCENDING\n"},
    {"StopsOctalAtAnEight", "089\n", DIGITS("0", "0", "0") "NOT ASCENDING\n"},
    {"GoesOnAtTheEndOfInput", "", DIGITS("0", "0", "0") "NOT ASCENDING\n"},
};

DIALOGUE_TABLE_TEST(Digitorder, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(DigitorderFaults, PROMPT, dialogues[0]);

// The answer is sent only after the prompt has been seen, so a prompt written
// after the read fails here.
TEST(DigitorderConversation, AsksBeforeTheRead) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::pipes,
                      {
                          {PROMPT, "123\n"},
                          {"first: 1\nsecond: 2\nthird: 3\nASCENDING\n"},
                      });
}

}  // namespace

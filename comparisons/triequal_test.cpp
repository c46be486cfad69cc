// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPTS          \
  "EQUAL or NOT EQUAL\n" \
  "Value 1: Value 2: Value 3: "

const Dialogue dialogues[] = {
    {"AllEqual", "5\n5\n5\n", PROMPTS "Auswertung: 1\n5 and 5 and 5 are equal\n"},
    {"ThirdDiffers", "5 5 6", PROMPTS "Auswertung: 2\n5 and 5 and 6 are not equal\n"},
    {"SecondDiffers", "5 6 5", PROMPTS "Auswertung: 2\n5 and 6 and 5 are not equal\n"},
    {"FirstDiffers", "6 5 5", PROMPTS "Auswertung: 2\n6 and 5 and 5 are not equal\n"},
    {"NegativesEqual", "-1 -1 -1", PROMPTS "Auswertung: 1\n-1 and -1 and -1 are equal\n"},
    {"OctalDecimalAndHexadecimalEqual", "010\n8\n0x8\n",
     PROMPTS "Auswertung: 1\n8 and 8 and 8 are equal\n"},
    {"WritesPrefixedNumbersInDecimal", "0X1f 017 9",
     PROMPTS "Auswertung: 2\n31 and 15 and 9 are not equal\n"},
    {"NegativePrefixedNumbersEqual", "-0x10 -020 -16",
     PROMPTS "Auswertung: 1\n-16 and -16 and -16 are equal\n"},
    {"OctalStopsAtEight", "08 0", PROMPTS "Auswertung: 2\n0 and 8 and 0 are not equal\n"},
    {"ExtremesOfTheRange", "2147483647 -2147483648 -2147483648",
     PROMPTS "Auswertung: 2\n2147483647 and -2147483648 and -2147483648 are not equal\n"},
    {"WrapsAroundAtThirtyTwoBits", "4294967295 0xFFFFFFFF -1",
     PROMPTS "Auswertung: 1\n-1 and -1 and -1 are equal\n"},
    {"GoesOnAtTheEndOfInput", "7 7", PROMPTS "Auswertung: 2\n7 and 7 and 0 are not equal\n"},
};

DIALOGUE_TABLE_TEST(Triequal, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(TriequalFaults, "EQUAL or NOT EQUAL\nValue 1: ", dialogues[0]);

// Each answer is sent only after its prompt has been seen, so a prompt written
// after its read fails here.
TEST(TriequalConversation, AtATerminal) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::terminal,
                      {
                          {"EQUAL or NOT EQUAL\nValue 1: ", "3\n"},
                          {"Value 2: ", "03\n"},
                          {"Value 3: ", "0x3\n"},
                          {"Auswertung: 1\n3 and 3 and 3 are equal\n"},
                      });
}

// The end of the input typed at a terminal (Ctrl-D) holds for every read
// after it: the program answers at once and ends without waiting again.
TEST(TriequalConversation, EndOfInputAtATerminalIsFinal) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::terminal,
                      {
                          {"EQUAL or NOT EQUAL\nValue 1: ", "4\n"},
                          {"Value 2: ", "\x04"},
                          {"Value 3: Auswertung: 2\n4 and 0 and 0 are not equal\n"},
                      });
}

}  // namespace

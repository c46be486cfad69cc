// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPTS "Sum of Arithmetic Sequence!\na1:d:n:"

const Dialogue dialogues[] = {
    {"AddsOneToTen", "1\n1\n10\n", PROMPTS "Sn := 55\n"},
    {"AddsFiveOddSteps", "3 2 5", PROMPTS "Sn := 35\n"},
    {"AddsAFallingProgression", "10 -3 4", PROMPTS "Sn := 22\n"},
    {"AddsNegativeElements", "-3 -2 5", PROMPTS "Sn := -35\n"},
    {"GivesZeroForNoElements", "5 3 0", PROMPTS "Sn := 0\n"},
    {"GivesTheStartForOneElement", "-7 4 1", PROMPTS "Sn := -7\n"},
    {"AppliesTheFormulaToANegativeCount", "1 1 -1", PROMPTS "Sn := 0\n"},
    {"AppliesTheFormulaToAnotherNegativeCount", "1 1 -2", PROMPTS "Sn := 1\n"},
    {"ReadsDecimalNotOctal", "010 0 1", PROMPTS "Sn := 10\n"},
    // The wrapped product is halved, not the true one.
    {"HalvesTheWrappedProduct", "1 1 65536", PROMPTS "Sn := 32768\n"},
    {"ProductWrapsToTheSmallestInteger", "1 1073741822 2", PROMPTS "Sn := -1073741824\n"},
    {"DoubledStartWrapsAboveTheLargestInteger", "2147483647 0 1", PROMPTS "Sn := -1\n"},
    {"DoubledStartWrapsToTheSmallestInteger", "1073741824 0 1", PROMPTS "Sn := -1073741824\n"},
    {"DoubledStartWrapsBelowTheSmallestInteger", "-2147483648 0 1", PROMPTS "Sn := 0\n"},
    {"CountBeforeTheSmallestIntegerWraps", "0 1 -2147483648", PROMPTS "Sn := -1073741824\n"},
    {"GoesOnAtTheEndOfInput", "4", PROMPTS "Sn := 0\n"},
};

DIALOGUE_TABLE_TEST(Progtotal, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(ProgtotalFaults, "Sum of Arithmetic Sequence!\na1:", dialogues[0]);

// Each answer is sent only after its prompt has been seen, so a prompt written
// after its read fails here.
TEST(ProgtotalConversation, AsksBeforeEachRead) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::pipes,
                      {
                          {"Sum of Arithmetic Sequence!\na1:", "1\n"},
                          {"d:", "1\n"},
                          {"n:", "10\n"},
                          {"Sn := 55\n"},
                      });
}

}  // namespace

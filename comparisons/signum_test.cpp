// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPT "Please enter a number: \n"

// The sign is the last byte written: no newline follows it.
const Dialogue dialogues[] = {
    {"Negative", "-5\n", PROMPT "-1"},
    {"Positive", "42\n", PROMPT "1"},
    {"Zero", "0\n", PROMPT "0"},
    {"NegativeHexadecimal", "-0x10\n", PROMPT "-1"},
    {"OctalStopsAtEight", "08\n", PROMPT "0"},
    {"Smallest", "-2147483648\n", PROMPT "-1"},
    {"Largest", "0x7FFFFFFF\n", PROMPT "1"},
    {"WrapsAroundToNegative", "2147483648\n", PROMPT "-1"},
    {"WrapsAroundToZero", "0x100000000\n", PROMPT "0"},
    {"GoesOnAtTheEndOfInput", "", PROMPT "0"},
    // Numerals around the length of the 16-digit blocks that decimal digits
    // are read in, whose sign a block read in the wrong base would change.
    {"SixteenOctalDigits", "+0765432176543217\n", PROMPT "-1"},
    {"SeventeenOctalDigits", "-03217654321765432\n", PROMPT "-1"},
    {"ThirtyTwoOctalDigits", "06543217654321765432176543217654\n", PROMPT "-1"},
    {"ThirtyThreeOctalDigits", "-076543217654321765432176543217654\n", PROMPT "1"},
    {"SixteenHexadecimalDigits", "-0X1234567890123456\n", PROMPT "1"},
    {"ThirtyThreeHexadecimalDigits", "0x12345678901234567890123456789012F\n", PROMPT "1"},
    {"ThirtyOneDecimalDigits", "-9876543210987654321098765432109\n", PROMPT "-1"},
};

DIALOGUE_TABLE_TEST(Signum, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(SignumFaults, PROMPT, dialogues[0]);

// The answer is sent only after the prompt has been seen, so a prompt written
// after the read fails here.
TEST(SignumConversation, AtATerminal) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::terminal,
                      {
                          {PROMPT, "-7\n"},
                          {"-1"},
                      });
}

}  // namespace

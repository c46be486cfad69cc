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
    // Numerals around the length of the 16-digit blocks that decimal digits
    // are read in; octal and hexadecimal ones are read digit by digit.
    {"SixteenOctalDigitsEqualTheirValue", "0000000000000010 8 0x0000000000000008\n",
     PROMPTS "Auswertung: 1\n8 and 8 and 8 are equal\n"},
    {"EveryBaseWithDigits8", "+98765432 -07654321 0x1234567F\n",
     PROMPTS "Auswertung: 2\n98765432 and -2054353 and 305419903 are not equal\n"},
    {"EveryBaseWithDigits15", "-987654321098765 076543217654321 +0X12345678901234F\n",
     PROMPTS "Auswertung: 2\n-821579789 and 440359121 and -1996414129 are not equal\n"},
    {"EveryBaseWithDigits16", "9876543210987654 +0765432176543217 -0x123456789012345F\n",
     PROMPTS "Auswertung: 2\n-374136698 and -772094321 and 1877855137 are not equal\n"},
    {"EveryBaseWithDigits17", "+98765432109876543 -07654321765432176 0X1234567890123456F\n",
     PROMPTS "Auswertung: 2\n553600319 and 1881787266 and 19088751 are not equal\n"},
    {"EveryBaseWithDigits31",
     "-9876543210987654321098765432109 0765432176543217654321765432176 "
     "+0x123456789012345678901234567890F\n",
     PROMPTS "Auswertung: 2\n-834729261 and -1881787266 and 1164413199 are not equal\n"},
    {"EveryBaseWithDigits32",
     "98765432109876543210987654321098 +07654321765432176543217654321765 "
     "-0X1234567890123456789012345678901F\n",
     PROMPTS "Auswertung: 2\n-242641974 and 2125571061 and -1450741791 are not equal\n"},
    {"EveryBaseWithDigits33",
     "+987654321098765432109876543210987 -076543217654321765432176543217654 "
     "0x12345678901234567890123456789012F\n",
     PROMPTS "Auswertung: 2\n1868547563 and 175300692 and 1737031983 are not equal\n"},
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

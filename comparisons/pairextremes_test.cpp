// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPTS                            \
  "Finding MAX and MIN between 2 number\n" \
  "Please enter your first float number: " \
  "Please enter your second float number: "

const Dialogue dialogues[] = {
    {"SecondIsLarger", "1.5\n2.25\n",
     PROMPTS "1.500 - num1 is the MIN-number.\n2.250 - num2 is the MAX-number.\n"},
    {"FirstIsLarger", "3 -1",
     PROMPTS "3.000 - num1 is the MAX-number.\n-1.000 - num2 is the MIN-number.\n"},
    {"ComparesNegativeNumbers", "-2.5 -2.25",
     PROMPTS "-2.500 - num1 is the MIN-number.\n-2.250 - num2 is the MAX-number.\n"},
    {"Equal", "2 2", PROMPTS "Both numbers are equal: 2.000 = 2.000 \n"},
    // -0 and 0 are equal yet written differently, so the line shows both values.
    {"NegativeZeroEqualsZero", "-0 0", PROMPTS "Both numbers are equal: -0.000 = 0.000 \n"},
    {"DiffersBeyondThreeDigits", "0.1001 0.1002",
     PROMPTS "0.100 - num1 is the MIN-number.\n0.100 - num2 is the MAX-number.\n"},
    {"EqualInSinglePrecision", "0.1 0.100000001",
     PROMPTS "Both numbers are equal: 0.100 = 0.100 \n"},
    // Short enough for the quotient of two exact floats: a quotient that kept
    // the precision of a wider evaluation would tell these two apart.
    {"EqualInSinglePrecisionFromShortDecimals", "0.15 0.15000001",
     PROMPTS "Both numbers are equal: 0.150 = 0.150 \n"},
    // 16777217 and 16777219 lie halfway between floats and round to the even one.
    {"TiesRoundToEven", "16777217 16777219",
     PROMPTS "16777216.000 - num1 is the MIN-number.\n16777220.000 - num2 is the MAX-number.\n"},
    {"LargestFloatAndInfinity", "3.4028235e38 1e39",
     PROMPTS "340282346638528859811704183484516925440.000 - num1 is the MIN-number.\n"
             "inf - num2 is the MAX-number.\n"},
    {"GoesOnAtTheEndOfInput", "7.5",
     PROMPTS "7.500 - num1 is the MAX-number.\n0.000 - num2 is the MIN-number.\n"},
};

DIALOGUE_TABLE_TEST(Pairextremes, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(PairextremesFaults,
                     "Finding MAX and MIN between 2 number\nPlease enter your first float number: ",
                     dialogues[0]);

// Each answer is sent only after its prompt has been seen, so a prompt written
// after its read fails here.
TEST(PairextremesConversation, AtATerminal) {
  expect_conversation(
      PROGRAM_PATH, Conversation::Channel::terminal,
      {
          {"Finding MAX and MIN between 2 number\nPlease enter your first float number: ",
           "4.75\n"},
          {"Please enter your second float number: ", "-0.5\n"},
          {"4.750 - num1 is the MAX-number.\n-0.500 - num2 is the MIN-number.\n"},
      });
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPTS                                      \
  "Welche Rechenoperation m\xC3\xB6"                 \
  "chten sie durchf\xC3\xBChren? \n"                 \
  "+, -, /, * - Bitte geben Sie das Zeichen ein: \n" \
  "Bitte geben sich 2 Zahlen ein!\n"                 \
  "num 1: num 2: "

const Dialogue dialogues[] = {
    {"Adds", "+\n2.5\n4\n", PROMPTS "2.50 + 4.00 = 6.50 \n"},
    {"Divides", "/\n1\n3\n", PROMPTS "1.00 / 3.00 = 0.33 \n"},
    {"SubtractsTheSecondFromTheFirst", "-\n1\n2.5\n", PROMPTS "1.00 - 2.50 = -1.50 \n"},
    {"MultipliesAnswersOnOneLine", "* 3 4", PROMPTS "3.00 * 4.00 = 12.00 \n"},
    {"DividesTheFirstByTheSecond", "/ 10 4", PROMPTS "10.00 / 4.00 = 2.50 \n"},
    {"RoundsOnlyInTheOutput", "+\n0.004\n0.004\n", PROMPTS "0.00 + 0.00 = 0.01 \n"},
    {"ComputesFromSinglePrecisionOperands", "*\n0.1\n3\n", PROMPTS "0.10 * 3.00 = 0.30 \n"},
    // 1/8 + 2^-56 + 2^-79 exactly, nearest to the double just above 1/8; rounded
    // first to a 64-bit significand, it would become the tie 1/8 + 2^-56 and then 1/8.
    {"RoundsTheResultOnceToDouble", "+\n0.125\n1.3877789e-17\n", PROMPTS "0.12 + 0.00 = 0.13 \n"},
    {"DividesByZero", "/\n1\n0\n", PROMPTS "1.00 / 0.00 = inf \n"},
    {"DividesNegativeByZero", "/\n-1\n0\n", PROMPTS "-1.00 / 0.00 = -inf \n"},
    {"DividesZeroByZero", "/\n0\n0\n", PROMPTS "0.00 / 0.00 = nan \n"},
    {"MultipliesBeyondSinglePrecision", "*\n3e38\n3e38\n",
     PROMPTS
     "300000000549775575777803994281145270272.00 * 300000000549775575777803994281145270272.00 = "
     "90000000329865345768935580290503064154605758764342277102584795732315926953984.00 \n"},
    // Sums and quotients, too, are computed in double precision.
    {"AddsBeyondSinglePrecision", "+ 16777216 1", PROMPTS "16777216.00 + 1.00 = 16777217.00 \n"},
    {"DividesBeyondSinglePrecision", "/ 1e10 3",
     PROMPTS "10000000000.00 / 3.00 = 3333333333.33 \n"},
    {"TakesADecimalCommaAsTheEndOfTheNumber", "+\n3,5\n", PROMPTS "3.00 + 0.00 = 3.00 \n"},
    {"RejectsALetter", "x\n1\n2\n", PROMPTS "ERROR - falsche Eingabe! \n"},
    {"RejectsABlankBeforeTheOperator", " +\n1\n2\n", PROMPTS "ERROR - falsche Eingabe! \n"},
    {"RejectsAnEmptyLine", "\n+\n1\n", PROMPTS "ERROR - falsche Eingabe! \n"},
    {"GoesOnAtTheEndOfInput", "", PROMPTS "ERROR - falsche Eingabe! \n"},
    {"GoesOnWithoutNumbers", "+", PROMPTS "0.00 + 0.00 = 0.00 \n"},
    {"TakesCarriageReturns", "-\r\n7.25\r\n0.5\r\n", PROMPTS "7.25 - 0.50 = 6.75 \n"},
};

DIALOGUE_TABLE_TEST(Fourfunction, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(FourfunctionFaults,
                     "Welche Rechenoperation m\xC3\xB6"
                     "chten sie durchf\xC3\xBChren? \n"
                     "+, -, /, * - Bitte geben Sie das Zeichen ein: \n",
                     dialogues[0]);

// Each answer is sent only after its prompt has been seen, so a prompt that
// stays in a buffer, or a read that waits for more than its line, fails here.
void talk_as_a_person(Conversation::Channel channel) {
  expect_conversation(PROGRAM_PATH, channel,
                      {
                          {"Welche Rechenoperation m\xC3\xB6"
                           "chten sie durchf\xC3\xBChren? \n"
                           "+, -, /, * - Bitte geben Sie das Zeichen ein: \n",
                           "*\n"},
                          {"Bitte geben sich 2 Zahlen ein!\nnum 1: ", "1.5\n"},
                          {"num 2: ", "-2\n"},
                          {"1.50 * -2.00 = -3.00 \n"},
                      });
}

TEST(FourfunctionConversation, ThroughPipes) {
  talk_as_a_person(Conversation::Channel::pipes);
}

TEST(FourfunctionConversation, AtATerminal) {
  talk_as_a_person(Conversation::Channel::terminal);
}

// At a terminal left non-blocking, each read waits for the answer typed.
TEST(FourfunctionConversation, AtANonBlockingTerminal) {
  talk_as_a_person(Conversation::Channel::non_blocking_terminal);
}

TEST(FourfunctionOutput, FullDeviceIsAWriteError) {
  const auto run =
      dialogue_testing::run_program(PROGRAM_PATH, "+ 1 2", dialogue_testing::OutputTo::full_device);
  EXPECT_EQ(run.error, "fourfunction: write error: No space left on device\n");
  EXPECT_EQ(run.status, 1);
}

TEST(FourfunctionOutput, ClosedOutputIsAWriteError) {
  const auto run =
      dialogue_testing::run_program(PROGRAM_PATH, "+ 1 2", dialogue_testing::OutputTo::closed);
  EXPECT_EQ(run.error, "fourfunction: write error: Bad file descriptor\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPT "Enter your grade (A-F): "
#define RANGE(points) "You have a score within a range of " points " point.\n"
#define WRONG "Oh. Something went wrong.\n"

const Dialogue dialogues[] = {
    {"AStandsFor90To100", "A\n", PROMPT RANGE("90-100")},
    {"BStandsFor80To89", "B\n", PROMPT RANGE("80-89")},
    {"CStandsFor70To79", "C\n", PROMPT RANGE("70-79")},
    {"DStandsFor60To69", "D\n", PROMPT RANGE("60-69")},
    {"EStandsFor50To59", "E\n", PROMPT RANGE("50-59")},
    {"FStandsFor0To49", "F\n", PROMPT RANGE("0-49")},
    {"TakesOnlyTheFirstLetter", "AB", PROMPT RANGE("90-100")},
    {"RejectsLowerCase", "a\n", PROMPT WRONG},
    {"RejectsTheLetterAfterF", "G\n", PROMPT WRONG},
    {"RejectsTheByteBeforeA", "@\n", PROMPT WRONG},
    {"RejectsABlankBeforeTheLetter", " A\n", PROMPT WRONG},
    {"RejectsAnEmptyLineBeforeTheLetter", "\nA\n", PROMPT WRONG},
    {"RejectsANonAsciiByte", "\xC3\x84\n", PROMPT WRONG},
    {"GoesOnAtTheEndOfInput", "", PROMPT WRONG},
};

DIALOGUE_TABLE_TEST(Letterband, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(LetterbandFaults, PROMPT, dialogues[0]);

// The answer is sent only after the prompt has been seen, so a prompt left in a
// buffer fails here.
TEST(LetterbandConversation, AtATerminal) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::terminal,
                      {
                          {PROMPT, "C\n"},
                          {RANGE("70-79")},
                      });
}

}  // namespace

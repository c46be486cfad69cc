// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Conversation;
using dialogue_testing::Dialogue;
using dialogue_testing::expect_conversation;

#define PROMPT "Bitte geben sie eine dreistellige Zahl ein: \n"
#define MIRROR(units, tens, hundreds, reversenum)               \
  PROMPT "units: " units "\ntens: " tens "\nhundreds " hundreds \
         "\nThe reverse number is: " reversenum "\n"

const Dialogue dialogues[] = {
    {"MirrorsThreeDigits", "123\n", MIRROR("3", "2", "1", "321")},
    {"DropsTheLeadingZeroOfTheMirror", "120\n", MIRROR("0", "2", "1", "21")},
    {"MirrorsAHundredToOne", "100\n", MIRROR("0", "0", "1", "1")},
    // Fewer digits are mirrored as if led by zeros.
    {"MirrorsTwoDigits", "45\n", MIRROR("5", "4", "0", "540")},
    {"MirrorsOneDigit", "7\n", MIRROR("7", "0", "0", "700")},
    {"MirrorsZero", "0\n", MIRROR("0", "0", "0", "0")},
    // More digits all stay in hundreds and are added to the mirror unchanged.
    {"AddsTheLeadingDigitsOfFour", "1234\n", MIRROR("4", "3", "12", "442")},
    {"MirrorsTheLargestInteger", "2147483647\n", MIRROR("7", "4", "21474836", "21475576")},
    {"MirrorsTheSmallestInteger", "-2147483648\n", MIRROR("-8", "-4", "-21474836", "-21475676")},
    // A remainder takes the sign of the number divided.
    {"MirrorsANegativeNumber", "-123\n", MIRROR("-3", "-2", "-1", "-321")},
    {"ReadsDecimalNotOctal", "012\n", MIRROR("2", "1", "0", "210")},
    {"ReadsNoHexadecimal", "0x7B\n", MIRROR("0", "0", "0", "0")},
    {"GoesOnAtTheEndOfInput", "", MIRROR("0", "0", "0", "0")},
};

DIALOGUE_TABLE_TEST(Digitmirror, dialogues);

// Standard input unreadable (read errors) or non-blocking, standard output
// non-blocking and slow to take the bytes.
DIALOGUE_FAULT_TESTS(DigitmirrorFaults, PROMPT, dialogues[0]);

// The answer is sent only after the prompt has been seen, so a prompt written
// after the read fails here.
TEST(DigitmirrorConversation, AsksBeforeTheRead) {
  expect_conversation(PROGRAM_PATH, Conversation::Channel::pipes,
                      {
                          {PROMPT, "123\n"},
                          {"units: 3\ntens: 2\nhundreds 1\nThe reverse number is: 321\n"},
                      });
}

}  // namespace

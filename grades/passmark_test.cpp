#include <gtest/gtest.h>

#include "testing/dialogue.hpp"

namespace {

using dialogue_testing::Dialogue;

#define PROMPT "\nBitte geben Sie einen Wert ein: "
#define PASSED "\nCongratulations!\n\n"
#define FAILED "\nSorry, you have failed .. Try again.\n\n"

const Dialogue dialogues[] = {
    {"SixtyPasses", "60\n", PROMPT PASSED},
    {"FiftyNineFails", "59\n", PROMPT FAILED},
    {"HundredPasses", "100\n", PROMPT PASSED},
    {"LargestIntegerPasses", "2147483647\n", PROMPT PASSED},
    {"NegativeFails", "-1\n", PROMPT FAILED},
    {"SmallestIntegerFails", "-2147483648\n", PROMPT FAILED},
    {"GoesOnAtTheEndOfInput", "", PROMPT FAILED},
};

DIALOGUE_TABLE_TEST(Passmark, dialogues);

}  // namespace

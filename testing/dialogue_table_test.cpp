// SPDX-License-Identifier: MIT
// The table reader's own tests: what a table gives, how its strings decode,
// and the place and reason of each kind of malformed table that the schema
// (dialogue_table.schema.json, held to by testing/check-dialogue-tables) cannot
// refuse, or that the reader meets where the schema has not been held to.
#include "testing/dialogue_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dialogue_testing {
namespace {

// A table of every kind of entry; the cases below change one piece of it.
constexpr std::string_view well_formed = R"({
  "$schema": "../testing/dialogue_table.schema.json",
  "note": "for readers alone",
  "languages": "en",
  "fault_row": "First",
  "rows": [
    {"name": "First", "input": "1\n", "after_prompts": "1\n", "note": "ignored"},
    {"name": "Second", "input": "2 3", "after_prompts": "2\n"}
  ],
  "conversations": [
    {"tests": {"ThroughPipes": "pipes", "AtATerminal": "terminal"},
     "turns": [["Number: ", "1\n"], ["Again: ", "\u0004"], ["1\n"]]},
    {"tests": {"Waits": "non_blocking_terminal"}, "turns": [["Number: Again: 0\n"]]}
  ]
}
)";

// `well_formed` with its first `piece` replaced by `replacement`.
std::string changed(std::string_view piece, std::string_view replacement) {
  std::string text(well_formed);
  const std::size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  return text.replace(at, piece.size(), replacement);
}

// The prompts and the first of them come from the first conversation.
TEST(DialogueTables, GiveRowsFaultRowAndConversations) {
  const DialogueTable table = parse_dialogue_table(well_formed, "t.json");
  ASSERT_EQ(table.rows.size(), 2U);
  EXPECT_EQ(table.rows[1].name, "Second");
  EXPECT_EQ(table.rows[1].input, "2 3");
  EXPECT_EQ(table.rows[1].output, "Number: Again: 2\n");
  EXPECT_EQ(table.first_prompts, "Number: ");
  EXPECT_EQ(table.fault_row, 0U);
  const std::vector<Dialogue> dialogues = table.dialogues();
  EXPECT_EQ(dialogues[0].output, "Number: Again: 1\n");

  ASSERT_EQ(table.conversations.size(), 2U);
  const TableConversation& first = table.conversations[0];
  using Channel = Conversation::Channel;
  const std::vector<std::pair<std::string, Channel>> tests = {{"ThroughPipes", Channel::pipes},
                                                              {"AtATerminal", Channel::terminal}};
  EXPECT_EQ(first.tests, tests);
  const std::vector<std::pair<std::string, std::string>> turns = {
      {"Number: ", "1\n"}, {"Again: ", "\x04"}, {"1\n", ""}};
  EXPECT_EQ(first.turns, turns);
  EXPECT_EQ(table.conversations[1].tests[0].second, Channel::non_blocking_terminal);
}

TEST(DialogueTables, DecodeEscapesToUtf8) {
  // Each escape, raw UTF-8, a character of two, three and four bytes escaped
  // (the last as a surrogate pair), and the highest code point.
  const DialogueTable table = parse_dialogue_table(
      changed(R"("input": "2 3")",
              R"("input": "\"\\\/\b\f\n\r\t|ä|\u00e4\u20AC\ud83d\ude00|\uDBFF\uDFFF")"),
      "t.json");
  EXPECT_EQ(table.rows[1].input,
            "\"\\/\b\f\n\r\t|\xC3\xA4|\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80|\xF4\x8F\xBF\xBF");
}

struct Malformed {
  const char* name;
  std::string text;
  const char* message;  // after "t.json"
};

void PrintTo(const Malformed& malformed, std::ostream* out) {
  *out << malformed.name;
}

class MalformedTables : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedTables, AreRefusedWithTheirPlace) {
  try {
    parse_dialogue_table(GetParam().text, "t.json");
    ADD_FAILURE() << "read without complaint";
  } catch (const TableError& error) {
    EXPECT_EQ(error.what(), std::string("t.json") + GetParam().message);
  }
}

const Malformed malformed[] = {
    // JSON that does not parse, placed by line and character.
    {"TrailingComma", R"({"rows": ["a",]})",
     ":1:15: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"},
    {"RawNewline", changed(R"("2 3")", "\"2\n3\""),
     ":8:35: syntax error while parsing value - invalid string: control character U+000A (LF) "
     "must be escaped to \\u000A or \\n"},
    {"CountsCharactersNotBytes", changed(R"("2 3")", "\"\xC3\xA4\xC3\xA4\\q\""),
     ":8:37: syntax error while parsing value - invalid string: forbidden character after "
     "backslash"},
    // Anything but well-formed UTF-8: a character cut short and followed by
    // "A", an overlong form, a surrogate, and a lone surrogate escaped.
    {"CutShortUtf8", changed(R"("2 3")", "\"\xE2\x82\x41\""),
     ":8:35: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
    {"OverlongUtf8", changed(R"("2 3")", "\"\xE0\x80\x80\""),
     ":8:35: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
    {"SurrogateInUtf8", changed(R"("2 3")", "\"\xED\xA0\x80\""),
     ":8:35: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
    {"LoneHighSurrogate", changed(R"("2 3")", R"("\ud83d!")"),
     ":8:40: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
     "followed by U+DC00..U+DFFF"},
    {"InvalidUtf8InAKey", changed(R"("after_prompts": "2\n")", "\"after\xC3(\": \"2\\n\""),
     ":8:47: syntax error while parsing object key - invalid string: ill-formed UTF-8 byte"},
    // What the schema cannot say, placed by JSON pointer.
    {"DuplicateKey", changed(R"("fault_row": "First")", R"("languages": "de")"),
     "#/languages: the key stands twice in one object"},
    {"DuplicateKeyInARow", changed(R"("after_prompts": "2\n")", R"("input": "2\n")"),
     "#/rows/1/input: the key stands twice in one object"},
    {"TwoRowsOfOneName", changed(R"("Second")", R"("First")"),
     "#/rows/1/name: another row is called \"First\" too"},
    {"FaultRowNamesNoRow", changed(R"("fault_row": "First")", R"("fault_row": "Third")"),
     "#/fault_row: no row is called \"Third\""},
    {"FaultRowWithoutAnswer", changed(R"("input": "1\n")", R"("input": "")"),
     "#/fault_row: the row's input does not end in a newline after its last answer"},
    {"NothingTypedBeforeTheLastTurn", changed(R"(["Number: ", "1\n"])", R"(["Number: "])"),
     "#/conversations/0/turns/0: a turn is what the program writes, then what is typed"},
    {"TypedAfterTheLastTurn", changed(R"(["1\n"]]},)", R"(["1\n", "2\n"]]},)"),
     "#/conversations/0/turns/2: the last turn is what the program writes, and nothing typed"},
    // What the reader takes, where the schema has not been held to.
    {"NotAString", changed(R"("Second", "input")", R"(["Second"], "input")"),
     "#/rows/1/name: expected a string"},
    {"MissingKey", changed(R"("input": "2 3", )", ""),
     "#/rows/1/input: the table has no such value"},
    {"NoConversation", changed(R"("conversations": [)", R"("conversations": [], "_": [)"),
     "#/conversations/0/turns: the table has no such value"},
    {"UnknownChannel", changed(R"("Waits": "non_blocking_terminal")", R"("Waits": "socket")"),
     "#/conversations/1/tests/Waits: no channel is called \"socket\""},
};

std::string malformed_name(const ::testing::TestParamInfo<Malformed>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, MalformedTables, ::testing::ValuesIn(malformed), malformed_name);

}  // namespace
}  // namespace dialogue_testing

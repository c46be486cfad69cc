// SPDX-License-Identifier: MIT
// The table reader's own tests: what a table gives, how its strings decode,
// and the place and reason of each kind of malformed table.
#include "testing/dialogue_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dialogue_testing {
namespace {

// A table of every kind of entry; the cases below change one piece of it.
constexpr std::string_view well_formed = R"({
  "note": "for readers alone",
  "prompts": "Number: Again: ",
  "first_prompts": "Number: ",
  "fault_row": "Second",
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

TEST(DialogueTables, GiveRowsFaultRowAndConversations) {
  const DialogueTable table = parse_dialogue_table(well_formed, "t.json");
  ASSERT_EQ(table.rows.size(), 2U);
  EXPECT_EQ(table.rows[1].name, "Second");
  EXPECT_EQ(table.rows[1].input, "2 3");
  EXPECT_EQ(table.rows[1].output, "Number: Again: 2\n");
  EXPECT_EQ(table.first_prompts, "Number: ");
  EXPECT_EQ(table.fault_row, 1U);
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
  const char* message;  // after "t.json:"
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
    EXPECT_EQ(error.what(), std::string("t.json:") + GetParam().message);
  }
}

const Malformed malformed[] = {
    // JSON that is not strict, or not of a table.
    {"TrailingComma", R"({"rows": ["a",]})",
     "1:15: expected a string, an array or an object (a table holds nothing else)"},
    {"Number", changed(R"("1\n", "note")", R"(1, "note")"),
     "7:56: expected a string, an array or an object (a table holds nothing else)"},
    {"SingleQuotes", "{'rows': []}", "1:2: expected a key in double quotes"},
    {"MissingColon", R"({"rows" []})", "1:9: expected ':'"},
    {"MissingComma", R"({"a": "b" "c": "d"})", "1:11: expected ',' or '}'"},
    {"TextAfterTheObject", std::string(well_formed) + "{}",
     "16:1: more text after the table's object"},
    {"EndInsideAString", R"({"rows": ["a)", "1:13: the text ends inside the table"},
    {"DuplicateKey", changed(R"("fault_row": "Second")", R"("prompts": "x")"),
     "5:3: the key \"prompts\" stands twice in one object"},
    // Strings.
    {"RawNewline", changed(R"("2 3")", "\"2\n3\""),
     "8:35: a control character in a string: write it as an escape, such as \\n or \\u0004"},
    {"UnknownEscape", changed(R"("2 3")", R"("2\x3")"), "8:35: an unknown escape \\x"},
    {"ShortUnicodeEscape", changed(R"("2 3")", R"("\u004")"),
     "8:34: \\u takes four hexadecimal digits"},
    {"LoneHighSurrogate", changed(R"("2 3")", R"("\ud83d!")"),
     "8:34: a high surrogate without the low one after it"},
    {"HighSurrogateBeforeAnother", changed(R"("2 3")", R"("\ud83d\ud83d")"),
     "8:34: a high surrogate without the low one after it"},
    {"LoneLowSurrogate", changed(R"("2 3")", R"("\ude00")"),
     "8:34: a low surrogate without the high one before it"},
    {"InvalidUtf8", changed(R"("2 3")", "\"\xC3(\""),
     "8:34: a byte that is not part of well-formed UTF-8"},
    {"OverlongUtf8", changed(R"("2 3")", "\"\xC0\xAF\""),
     "8:34: a byte that is not part of well-formed UTF-8"},
    {"SurrogateInUtf8", changed(R"("2 3")", "\"\xED\xA0\x80\""),
     "8:34: a byte that is not part of well-formed UTF-8"},
    {"CountsCharactersNotBytes", changed(R"("2 3")", "\"\xC3\xA4\xC3\xA4\\q\""),
     "8:36: an unknown escape \\q"},
    // Tables.
    {"UnknownKey", changed(R"("after_prompts": "2\n")", R"("after_prompt": "2\n")"),
     "8:40: an unknown key \"after_prompt\""},
    {"MissingKey", changed(R"("input": "2 3", )", ""), "8:5: the object has no \"input\""},
    {"NotAString", changed(R"("Second", "input")", R"(["Second"], "input")"),
     "8:14: expected a string"},
    {"NoRows",
     R"({"prompts": "", "first_prompts": "", "fault_row": "a", "rows": [], "conversations": []})",
     "1:64: a table has one row at least"},
    {"FaultRowNamesNoRow", changed(R"("fault_row": "Second")", R"("fault_row": "Third")"),
     "5:16: no row is called \"Third\""},
    {"FirstPromptsThatDoNotBeginThePrompts",
     changed(R"("first_prompts": "Number: ")", R"("first_prompts": "Again: ")"),
     "4:20: the first prompts are not the beginning of \"prompts\""},
    {"UnknownChannel", changed(R"("Waits": "non_blocking_terminal")", R"("Waits": "socket")"),
     "13:25: no channel is called \"socket\": one of \"pipes\", \"terminal\" and "
     "\"non_blocking_terminal\""},
    {"NoTests", changed(R"({"Waits": "non_blocking_terminal"})", "{}"),
     "13:15: a conversation has one test at least"},
    {"TypedAfterTheLastTurn", changed(R"(["1\n"]]},)", R"(["1\n", "2\n"]]},)"),
     "12:60: the last turn is what the program writes, and nothing typed"},
    {"NothingTypedBeforeTheLastTurn", changed(R"(["Number: ", "1\n"])", R"(["Number: "])"),
     "12:16: a turn is what the program writes, then what is typed"},
};

std::string malformed_name(const ::testing::TestParamInfo<Malformed>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, MalformedTables, ::testing::ValuesIn(malformed), malformed_name);

}  // namespace
}  // namespace dialogue_testing

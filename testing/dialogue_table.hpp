// SPDX-License-Identifier: MIT
#ifndef TESTING_DIALOGUE_TABLE_HPP
#define TESTING_DIALOGUE_TABLE_HPP

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/dialogue.hpp"

// A program's dialogue table, FOLDER/NAME_dialogues.json beside its source: the
// only place where the tests, the page's tests and the scripts find the bytes
// that the program reads and writes. testing/dialogue_table.schema.json, which
// every table names with "$schema" and the tests hold every table to, is its
// description. The reader takes the parsed JSON (nlohmann-json, which refuses
// anything but well-formed UTF-8 and lone surrogates in escapes) and refuses
// what the schema cannot say: a key that stands twice in one object, two rows
// of one name, a fault row whose input does not end in a newline, and a turn of
// a single string that is not the last. The prompts, and the first of them, it
// takes from the first conversation.
namespace dialogue_testing {

// A table that cannot be read, with "FILE:LINE:COLUMN: what is wrong" (JSON
// that does not parse) or "FILE#POINTER: what is wrong" (a JSON pointer to the
// value) as its message.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TableRow {
  std::string name;
  std::string input;
  std::string output;  // the prompts, then the row's own bytes
};

struct TableConversation {
  std::vector<std::pair<std::string, Conversation::Channel>> tests;
  std::vector<std::pair<std::string, std::string>> turns;  // written, then typed
};

struct DialogueTable {
  std::string first_prompts;  // what the program writes before its first read
  std::vector<TableRow> rows;
  std::size_t fault_row = 0;  // an index into rows
  std::vector<TableConversation> conversations;

  // The rows as the harness takes them, valid while the table lives.
  std::vector<Dialogue> dialogues() const;
};

// Reads the table in `text`, which `file` names in the messages.
DialogueTable parse_dialogue_table(std::string_view text, const std::string& file);

DialogueTable read_dialogue_table(const std::string& path);

// Holds the conversation on `channel` with the program at `path`, as
// expect_conversation does.
void expect_table_conversation(const char* path, Conversation::Channel channel,
                               const TableConversation& conversation);

}  // namespace dialogue_testing

#endif

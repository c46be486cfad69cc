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
// that the program reads and writes. It is strict JSON, UTF-8, of strings,
// arrays and objects alone (`\uXXXX` escapes, surrogate pairs included, stand
// for their UTF-8 bytes; Ctrl-D is "\u0004"):
//
//   {
//     "note": "optional: what holds for the whole table",
//     "languages": "de en",
//     "german_words": "optional: Auswertung",
//     "prompts": "every prompt a run writes before the result, the same in every row",
//     "first_prompts": "what the program writes before its first read",
//     "fault_row": "the row that the fault tests run (its input ends in a newline)",
//     "rows": [
//       {"name": "Adds", "input": "+\n2.5\n4\n", "after_prompts": "2.50 + 4.00 = 6.50 \n",
//        "note": "optional: why the row is there"}
//     ],
//     "conversations": [
//       {"tests": {"ThroughPipes": "pipes", "AtATerminal": "terminal",
//                  "AtANonBlockingTerminal": "non_blocking_terminal"},
//        "note": "optional",
//        "turns": [["written", "typed"], ["written", "typed"], ["last written"]]}
//     ]
//   }
//
// A row expects, byte for byte, `prompts` and then its `after_prompts` on
// standard output, nothing on standard error and status 0. A conversation sends
// each typed answer only once everything written before it has appeared, so a
// prompt left in a buffer or written after its read fails it; it runs once for
// each of its tests, named by the test, on that test's channel. `first_prompts`
// begins `prompts`. `languages` is the language of what the program writes
// before its first read and after it (one for both), and `german_words` German
// words in an English text, for the page, which marks them so (web/); the tests
// read neither. Every key but the notes and `german_words` must be there, and
// no other.
namespace dialogue_testing {

// A table that cannot be read, with "FILE:LINE:COLUMN: what is wrong" as its
// message.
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
  std::string first_prompts;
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

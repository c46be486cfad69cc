// SPDX-License-Identifier: MIT
#include "testing/dialogue_table.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace dialogue_testing {
namespace {

using json = nlohmann::ordered_json;

// "FILE:LINE:COLUMN: " of the byte at `offset` of `text`, columns counting
// characters: every byte that does not continue a UTF-8 sequence.
std::string place_of(std::string_view text, std::size_t offset, const std::string& file) {
  // Only the bytes before the offset decide the place, so an offset past the end names the spot
  // just after the last byte.
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  // Without a newline rfind gives npos, the largest size_t, and adding 1 wraps it round to 0.
  const std::size_t line_start = before.rfind('\n') + 1;  // 0 on the first line
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  // Continuation bytes have the form 10xxxxxx and are left out: after "a\xC3\xA4", three bytes but
  // two characters, the column is 3.
  const auto column =
      std::count_if(before.begin() + static_cast<std::ptrdiff_t>(line_start), before.end(),
                    [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }) +
      1;
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// The reason in a parse error's message, without its number, its place and the
// bytes last read (which may be the ill-formed ones).
std::string reason_of(const json::parse_error& error) {
  std::string_view message = error.what();
  const std::size_t column = message.find(", column ");
  // A message without ", column " makes both searches give npos, and it is then kept from its
  // beginning.
  if (const std::size_t start = message.find(": ", column); start != std::string_view::npos) {
    message.remove_prefix(start + 2);
  }
  return std::string(message.substr(0, message.find("; last read")));
}

// Refuses, as the parser reports them, a key that stands twice in one object,
// of which nlohmann-json would keep the last. Follows the JSON pointer of the
// value being parsed.
class DuplicateKeys {
 public:
  explicit DuplicateKeys(const std::string& file) : file_(file) {}

  bool operator()(int /*depth*/, json::parse_event_t event, const json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // Each object or array gets a level of its own, so the same key may stand in two different
        // rows.
        levels_.push_back({event == json::parse_event_t::array_start, "", 0, {}});
        break;
      case json::parse_event_t::key: {
        Level& object = levels_.back();
        // The key is stored before the check, so that pointer() ends in the repeated key, as in
        // "#/rows/1/input".
        object.key = parsed.get<std::string>();
        if (!object.keys.insert(object.key).second) {
          // TableError is no json::exception, so it passes both catch clauses of
          // parse_dialogue_table with this message unchanged.
          throw TableError(file_ + "#" + pointer() + ": the key stands twice in one object");
        }
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // The closed level goes first, so that end_of_value() steps the index of the array around
        // it: after the first object in "rows" closes, the level of "rows" stands at 1.
        levels_.pop_back();
        end_of_value();
        break;
      case json::parse_event_t::value:
        end_of_value();
        break;
    }
    // False would make the parser discard the value.
    return true;
  }

 private:
  struct Level {
    bool is_array;
    std::string key;    // of an object, its member being parsed
    std::size_t index;  // of an array, its element being parsed
    std::set<std::string> keys;
  };

  void end_of_value() {
    // No level is left once the outermost value has ended. An object needs no step here, since its
    // next key event replaces the key.
    if (!levels_.empty() && levels_.back().is_array) {
      ++levels_.back().index;
    }
  }

  std::string pointer() const {
    json::json_pointer pointer;
    for (const Level& level : levels_) {
      // Appending a number makes an array index and appending a string makes a member name, in
      // which to_string() escapes "/" and "~".
      pointer = level.is_array ? pointer / level.index : pointer / level.key;
    }
    return pointer.to_string();
  }

  const std::string& file_;
  std::vector<Level> levels_;
};

// The table's values, by their JSON pointers, which name them in the messages.
class TableReader {
 public:
  // Both references must outlive the reader.
  TableReader(const json& document, const std::string& file) : document_(document), file_(file) {}

  DialogueTable table() const {
    DialogueTable table;
    const json::json_pointer first_conversation = "/conversations/0"_json_pointer;
    const std::size_t turns = array(first_conversation / "turns").size();
    std::string prompts;
    // The last turn is left out, since it holds the answer: the turns "Number: ", "Again: " and
    // "1\n" give the prompts "Number: Again: ". Writing turn + 1 < turns, rather than subtracting
    // from turns, also keeps an empty array from wrapping round.
    for (std::size_t turn = 0; turn + 1 < turns; ++turn) {
      prompts += string(first_conversation / "turns" / turn / 0);
    }
    table.first_prompts = string(first_conversation / "turns" / 0 / 0);

    const json::json_pointer rows = "/rows"_json_pointer;
    std::set<std::string> names;
    for (std::size_t row = 0; row < array(rows).size(); ++row) {
      const std::string& name = string(rows / row / "name");
      if (!names.insert(name).second) {
        fail(rows / row / "name", "another row is called \"" + name + "\" too");
      }
      table.rows.push_back(
          {name, string(rows / row / "input"), prompts + string(rows / row / "after_prompts")});
    }
    const json::json_pointer fault_row = "/fault_row"_json_pointer;
    const auto faulted =
        std::find_if(table.rows.begin(), table.rows.end(),
                     [&](const TableRow& row) { return row.name == string(fault_row); });
    if (faulted == table.rows.end()) {
      // With no rows the search above never looks at the fault row's name, so a missing or
      // non-string "fault_row" is refused by this call of string().
      fail(fault_row, "no row is called \"" + string(fault_row) + "\"");
    }
    // An empty input is refused here too.
    if (!faulted->input.ends_with('\n')) {
      fail(fault_row, "the row's input does not end in a newline after its last answer");
    }
    // An index, unlike the iterator, stays right when the table is copied or moved.
    table.fault_row = static_cast<std::size_t>(faulted - table.rows.begin());

    const json::json_pointer conversations = "/conversations"_json_pointer;
    for (std::size_t conversation = 0; conversation < array(conversations).size(); ++conversation) {
      table.conversations.push_back(read_conversation(conversations / conversation));
    }
    return table;
  }

 private:
  [[noreturn]] void fail(const json::json_pointer& pointer, const std::string& what) const {
    throw TableError(file_ + "#" + pointer.to_string() + ": " + what);
  }

  TableConversation read_conversation(const json::json_pointer& conversation) const {
    TableConversation read;
    // An ordered_json object keeps its members as they were inserted, so the tests come in the
    // order of the file.
    for (const auto& [name, unused] : object(conversation / "tests")) {
      read.tests.emplace_back(name, channel(conversation / "tests" / name));
    }
    const json::json_pointer turns = conversation / "turns";
    const std::size_t count = array(turns).size();
    for (std::size_t turn = 0; turn < count; ++turn) {
      // Of three turns, the first two must hold two strings and the third one.
      const std::size_t wanted = turn + 1 == count ? 1 : 2;
      if (array(turns / turn).size() != wanted) {
        fail(turns / turn, wanted == 1
                               ? "the last turn is what the program writes, and nothing typed"
                               : "a turn is what the program writes, then what is typed");
      }
      // The last turn gets an empty string for what is typed.
      read.turns.emplace_back(string(turns / turn / 0),
                              wanted == 2 ? string(turns / turn / 1) : "");
    }
    return read;
  }

  Conversation::Channel channel(const json::json_pointer& pointer) const {
    const std::string& name = string(pointer);
    if (name == "pipes") {
      return Conversation::Channel::pipes;
    }
    if (name == "terminal") {
      return Conversation::Channel::terminal;
    }
    if (name == "non_blocking_terminal") {
      return Conversation::Channel::non_blocking_terminal;
    }
    fail(pointer, "no channel is called \"" + name + "\"");
  }

  const json& value(const json::json_pointer& pointer) const {
    // Checked first because at() would throw a json::exception, and table() runs outside the try
    // block that turns those into a TableError.
    if (!document_.contains(pointer)) {
      fail(pointer, "the table has no such value");
    }
    return document_.at(pointer);
  }

  // The reference points into the document, without a copy. The type is checked before get_ref,
  // which throws an exception of the library's own on a mismatch.
  const std::string& string(const json::json_pointer& pointer) const {
    const json& found = value(pointer);
    if (!found.is_string()) {
      fail(pointer, "expected a string");
    }
    return found.get_ref<const std::string&>();
  }

  const json::array_t& array(const json::json_pointer& pointer) const {
    const json& found = value(pointer);
    if (!found.is_array()) {
      fail(pointer, "expected an array");
    }
    return found.get_ref<const json::array_t&>();
  }

  const json::object_t& object(const json::json_pointer& pointer) const {
    const json& found = value(pointer);
    if (!found.is_object()) {
      fail(pointer, "expected an object");
    }
    return found.get_ref<const json::object_t&>();
  }

  const json& document_;
  const std::string& file_;
};

}  // namespace

std::vector<Dialogue> DialogueTable::dialogues() const {
  std::vector<Dialogue> dialogues;
  for (const TableRow& row : rows) {
    // The name is a pointer into the row's own string, so changing or adding rows afterwards can
    // leave it dangling.
    dialogues.push_back({row.name.c_str(), row.input, row.output});
  }
  return dialogues;
}

DialogueTable parse_dialogue_table(std::string_view text, const std::string& file) {
  json document;
  try {
    document = json::parse(text, DuplicateKeys(file));
  } catch (const json::parse_error& error) {
    // The error's byte counts from 1, and is the one where parsing stopped.
    throw TableError(place_of(text, error.byte == 0 ? 0 : error.byte - 1, file) + reason_of(error));
  } catch (const json::exception& error) {
    // Reached by errors that are not parse errors, such as a number too large for a double. The
    // clause for parse_error must stand first, as this one would catch it too.
    throw TableError(file + ": " + error.what());
  }
  // The reader borrows the local document, but the table holds copies of its strings and so
  // outlives it.
  return TableReader(document, file).table();
}

DialogueTable read_dialogue_table(const std::string& path) {
  // Binary mode keeps the bytes untranslated, so that the parser's offsets match the file.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw TableError(path + ": cannot be read");
  }
  const std::string text(std::istreambuf_iterator<char>(file), {});
  return parse_dialogue_table(text, path);
}

void expect_table_conversation(const char* path, Conversation::Channel channel,
                               const TableConversation& conversation) {
  std::vector<Turn> turns;
  for (const auto& [written, typed] : conversation.turns) {
    turns.push_back({written, typed});
  }
  expect_conversation(path, channel, turns);
}

}  // namespace dialogue_testing

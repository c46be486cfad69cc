// SPDX-License-Identifier: MIT
#include "testing/dialogue_table.hpp"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>

namespace dialogue_testing {
namespace {

struct Member;

// A JSON value of a table, with the offset in the text where it begins.
struct Value {
  enum class Kind { string, array, object };
  Kind kind = Kind::string;
  std::size_t offset = 0;
  std::string text;
  std::vector<Value> items;
  std::vector<Member> members;
};

struct Member {
  std::string key;
  std::size_t key_offset = 0;
  Value value;
};

// Where in `text` the messages about it point, as "FILE:LINE:COLUMN: ".
class Places {
 public:
  Places(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  [[noreturn]] void fail(std::size_t offset, const std::string& what) const {
    const std::string_view before = text_.substr(0, std::min(offset, text_.size()));
    const std::size_t line_start = before.rfind('\n') + 1;  // 0 on the first line
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    // Columns count characters: every byte that does not continue a UTF-8 sequence.
    const auto column =
        std::count_if(before.begin() + static_cast<std::ptrdiff_t>(line_start), before.end(),
                      [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }) +
        1;
    throw TableError(file_ + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                     what);
  }

  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  const std::string& file_;
};

bool is_hex_digit(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') ||
         (byte >= 'A' && byte <= 'F');
}

void append_utf8(std::string& out, char32_t code_point) {
  const auto byte = [](char32_t bits) {
    return static_cast<char>(static_cast<unsigned char>(bits));
  };
  if (code_point < 0x80) {
    out += byte(code_point);
  } else if (code_point < 0x800) {
    out += byte(0xC0 | (code_point >> 6));
    out += byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += byte(0xE0 | (code_point >> 12));
    out += byte(0x80 | ((code_point >> 6) & 0x3F));
    out += byte(0x80 | (code_point & 0x3F));
  } else {
    out += byte(0xF0 | (code_point >> 18));
    out += byte(0x80 | ((code_point >> 12) & 0x3F));
    out += byte(0x80 | ((code_point >> 6) & 0x3F));
    out += byte(0x80 | (code_point & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text) {
  const auto at = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char lowest = 0x80;  // the range of the second byte
  unsigned char highest = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = lead == 0xE0 ? 0xA0 : 0x80;
    highest = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = lead == 0xF0 ? 0x90 : 0x80;
    highest = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < lowest || at(1) > highest) {
    return 0;
  }
  for (std::size_t index = 2; index < length; ++index) {
    if (at(index) < 0x80 || at(index) > 0xBF) {
      return 0;
    }
  }
  return length;
}

// Strict JSON of strings, arrays and objects, each object's keys distinct.
class JsonReader {
 public:
  explicit JsonReader(const Places& places) : places_(places), text_(places.text()) {}

  Value document() {
    skip_space();
    Value value = read_value();
    skip_space();
    if (at_ < text_.size()) {
      fail("more text after the table's object");
    }
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { places_.fail(at_, what); }

  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  char next() const {
    if (at_ >= text_.size()) {
      fail("the text ends inside the table");
    }
    return text_[at_];
  }

  void expect(char wanted) {
    if (next() != wanted) {
      fail(std::string("expected '") + wanted + "'");
    }
    ++at_;
  }

  Value read_value() {
    Value value;
    value.offset = at_;
    switch (next()) {
      case '"':
        value.text = read_string();
        break;
      case '[':
        value.kind = Value::Kind::array;
        read_sequence(']', [&] { value.items.push_back(read_value()); });
        break;
      case '{':
        value.kind = Value::Kind::object;
        read_sequence('}', [&] { read_member(value); });
        break;
      default:
        fail("expected a string, an array or an object (a table holds nothing else)");
    }
    return value;
  }

  // The elements of an array or the members of an object, up to `end`.
  template <typename ReadElement>
  void read_sequence(char end, ReadElement read_element) {
    ++at_;
    skip_space();
    if (next() == end) {
      ++at_;
      return;
    }
    for (;;) {
      skip_space();
      read_element();
      skip_space();
      if (next() == end) {
        ++at_;
        return;
      }
      if (next() != ',') {
        fail(std::string("expected ',' or '") + end + "'");
      }
      ++at_;
    }
  }

  void read_member(Value& object) {
    const std::size_t key_offset = at_;
    if (next() != '"') {
      fail("expected a key in double quotes");
    }
    std::string key = read_string();
    for (const Member& member : object.members) {
      if (member.key == key) {
        places_.fail(key_offset, "the key \"" + key + "\" stands twice in one object");
      }
    }
    skip_space();
    expect(':');
    skip_space();
    object.members.push_back({std::move(key), key_offset, read_value()});
  }

  std::string read_string() {
    ++at_;  // the opening quote
    std::string text;
    for (;;) {
      const char byte = next();
      if (byte == '"') {
        ++at_;
        return text;
      }
      if (static_cast<unsigned char>(byte) < 0x20) {
        fail("a control character in a string: write it as an escape, such as \\n or \\u0004");
      }
      if (byte == '\\') {
        read_escape(text);
      } else if (static_cast<unsigned char>(byte) < 0x80) {
        text += byte;
        ++at_;
      } else {
        const std::size_t length = utf8_sequence_length(text_.substr(at_));
        if (length == 0) {
          fail("a byte that is not part of well-formed UTF-8");
        }
        text += text_.substr(at_, length);
        at_ += length;
      }
    }
  }

  void read_escape(std::string& text) {
    const std::size_t escape_offset = at_;
    ++at_;  // the backslash
    const char kind = next();
    constexpr std::string_view escaped = "\"\\/bfnrt";
    constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
    if (const std::size_t index = escaped.find(kind); index != std::string_view::npos) {
      text += meant[index];
      ++at_;
      return;
    }
    if (kind != 'u') {
      places_.fail(escape_offset, std::string("an unknown escape \\") + kind);
    }
    char32_t code_point = read_code_unit(escape_offset);
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
      places_.fail(escape_offset, "a low surrogate without the high one before it");
    }
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      if (text_.substr(at_, 2) != "\\u") {
        places_.fail(escape_offset, "a high surrogate without the low one after it");
      }
      at_ += 1;
      const char32_t low = read_code_unit(at_ - 1);
      if (low < 0xDC00 || low > 0xDFFF) {
        places_.fail(escape_offset, "a high surrogate without the low one after it");
      }
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(text, code_point);
  }

  // The four hexadecimal digits after "\u", at `at_` on the "u" of the
  // escape at `escape_offset`.
  char32_t read_code_unit(std::size_t escape_offset) {
    ++at_;
    if (text_.size() - at_ < 4 ||
        !std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(at_),
                     text_.begin() + static_cast<std::ptrdiff_t>(at_ + 4), is_hex_digit)) {
      places_.fail(escape_offset, "\\u takes four hexadecimal digits");
    }
    const char32_t code_unit =
        static_cast<char32_t>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
    at_ += 4;
    return code_unit;
  }

  const Places& places_;
  std::string_view text_;
  std::size_t at_ = 0;
};

// The table's meaning on top of its JSON: the keys each object takes, and what
// each value must be.
class TableReader {
 public:
  explicit TableReader(const Places& places) : places_(places) {}

  DialogueTable table(const Value& document) const {
    keys(document, {"languages", "german_words", "prompts", "first_prompts", "fault_row", "rows",
                    "conversations"});
    DialogueTable table;
    const std::string& prompts = string(member(document, "prompts"));
    const Value& first_prompts = member(document, "first_prompts");
    table.first_prompts = string(first_prompts);
    if (!prompts.starts_with(table.first_prompts)) {
      fail(first_prompts, "the first prompts are not the beginning of \"prompts\"");
    }
    const Value& rows = member(document, "rows");
    for (const Value& row : array(rows)) {
      keys(row, {"name", "input", "after_prompts"});
      table.rows.push_back({string(member(row, "name")), string(member(row, "input")),
                            prompts + string(member(row, "after_prompts"))});
    }
    if (table.rows.empty()) {
      fail(rows, "a table has one row at least");
    }
    const Value& fault_row = member(document, "fault_row");
    const auto faulted =
        std::find_if(table.rows.begin(), table.rows.end(),
                     [&](const TableRow& row) { return row.name == string(fault_row); });
    if (faulted == table.rows.end()) {
      fail(fault_row, "no row is called \"" + string(fault_row) + "\"");
    }
    table.fault_row = static_cast<std::size_t>(faulted - table.rows.begin());
    for (const Value& conversation : array(member(document, "conversations"))) {
      table.conversations.push_back(read_conversation(conversation));
    }
    return table;
  }

 private:
  [[noreturn]] void fail(const Value& value, const std::string& what) const {
    places_.fail(value.offset, what);
  }

  TableConversation read_conversation(const Value& conversation) const {
    keys(conversation, {"tests", "turns"});
    TableConversation read;
    const Value& tests = member(conversation, "tests");
    for (const Member& test : object(tests)) {
      read.tests.emplace_back(test.key, channel(test.value));
    }
    if (read.tests.empty()) {
      fail(tests, "a conversation has one test at least");
    }
    const Value& turns = member(conversation, "turns");
    const std::vector<Value>& items = array(turns);
    for (const Value& turn : items) {
      const std::vector<Value>& parts = array(turn);
      const std::size_t wanted = &turn == &items.back() ? 1 : 2;
      if (parts.size() != wanted) {
        fail(turn, wanted == 1 ? "the last turn is what the program writes, and nothing typed"
                               : "a turn is what the program writes, then what is typed");
      }
      read.turns.emplace_back(string(parts[0]), wanted == 2 ? string(parts[1]) : "");
    }
    if (items.empty()) {
      fail(turns, "a conversation has one turn at least");
    }
    return read;
  }

  Conversation::Channel channel(const Value& value) const {
    const std::string& name = string(value);
    if (name == "pipes") {
      return Conversation::Channel::pipes;
    }
    if (name == "terminal") {
      return Conversation::Channel::terminal;
    }
    if (name == "non_blocking_terminal") {
      return Conversation::Channel::non_blocking_terminal;
    }
    fail(value, "no channel is called \"" + name +
                    "\": one of \"pipes\", \"terminal\" and \"non_blocking_terminal\"");
  }

  // Refuses an object with other keys than `allowed` and "note", which is
  // for readers alone.
  void keys(const Value& value, std::initializer_list<std::string_view> allowed) const {
    for (const Member& member : object(value)) {
      if (member.key != "note" &&
          std::find(allowed.begin(), allowed.end(), member.key) == allowed.end()) {
        places_.fail(member.key_offset, "an unknown key \"" + member.key + "\"");
      }
    }
  }

  const Value& member(const Value& value, std::string_view key) const {
    for (const Member& member : object(value)) {
      if (member.key == key) {
        return member.value;
      }
    }
    fail(value, "the object has no \"" + std::string(key) + "\"");
  }

  const std::string& string(const Value& value) const {
    if (value.kind != Value::Kind::string) {
      fail(value, "expected a string");
    }
    return value.text;
  }

  const std::vector<Value>& array(const Value& value) const {
    if (value.kind != Value::Kind::array) {
      fail(value, "expected an array");
    }
    return value.items;
  }

  const std::vector<Member>& object(const Value& value) const {
    if (value.kind != Value::Kind::object) {
      fail(value, "expected an object");
    }
    return value.members;
  }

  const Places& places_;
};

}  // namespace

std::vector<Dialogue> DialogueTable::dialogues() const {
  std::vector<Dialogue> dialogues;
  for (const TableRow& row : rows) {
    dialogues.push_back({row.name.c_str(), row.input, row.output});
  }
  return dialogues;
}

DialogueTable parse_dialogue_table(std::string_view text, const std::string& file) {
  const Places places(text, file);
  return TableReader(places).table(JsonReader(places).document());
}

DialogueTable read_dialogue_table(const std::string& path) {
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

// SPDX-License-Identifier: MIT
#ifndef TESTING_CONVERSATION_HPP
#define TESTING_CONVERSATION_HPP

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "testing/process.hpp"

namespace dialogue_testing {

// A live dialogue in which each answer is sent only once the prompt before it
// has appeared, as a person at a console would do. Standard error is a pipe
// of its own, on which the program may write nothing.
class Conversation {
 public:
  // A non-blocking terminal is one that a parent left set O_NONBLOCK.
  enum class Channel { pipes, terminal, non_blocking_terminal };

  Conversation(const char* path, Channel channel);
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  // Succeeds once the program, without further input, has written exactly
  // `text` after what earlier expectations matched.
  ::testing::AssertionResult expect(std::string_view text);
  // Sends `answer`; the test fails if the program has written more than
  // earlier expectations matched before it was typed.
  void send(std::string_view answer);
  // Succeeds when the program has written nothing more, on standard output or
  // standard error, and exited with status 0.
  ::testing::AssertionResult expect_exit();

 private:
  void receive_until(std::size_t size, std::chrono::milliseconds limit);
  std::string errors_written() const;

  PipedProgram program_;
  std::string received_;
  std::string errors_;
  bool output_open_ = true;
  bool errors_open_ = true;
  std::size_t matched_ = 0;
};

// One turn of a live dialogue: what the program writes, then what is typed in
// answer (nothing after the last turn).
struct Turn {
  std::string_view written;
  std::string_view typed = {};
};

// Holds the dialogue turn by turn, typing each answer only once everything
// before it has been written, then expects the program to exit with status 0,
// having written nothing more and nothing on standard error.
void expect_conversation(const char* path, Conversation::Channel channel,
                         std::span<const Turn> turns);

inline void expect_conversation(const char* path, Conversation::Channel channel,
                                std::initializer_list<Turn> turns) {
  expect_conversation(path, channel, std::span(turns.begin(), turns.size()));
}

}  // namespace dialogue_testing

#endif

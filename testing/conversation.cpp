// SPDX-License-Identifier: MIT
#include "testing/conversation.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "testing/runners.hpp"

namespace dialogue_testing {
namespace {

// Puts a pseudo-terminal in place of the program's input and output pipes: a
// line-editing terminal, as a person has it, but without echo and without
// output translation, so that the bytes read are the bytes written.
bool connect_terminal(PipedProgram& program, Conversation::Channel channel) {
  // O_NOCTTY keeps this from becoming the harness's own controlling terminal. grantpt and unlockpt
  // have to succeed before the other side can be opened below.
  Descriptor terminal(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal || grantpt(terminal.get()) != 0 || unlockpt(terminal.get()) != 0) {
    ADD_FAILURE() << "pseudo-terminal: " << std::strerror(errno);
    return false;
  }
  Descriptor console = open_file(ptsname(terminal.get()), O_RDWR | O_NOCTTY);
  if (!console) {
    return false;
  }
  termios settings{};
  tcgetattr(console.get(), &settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // With output processing on, a terminal commonly turns "\n" into "\r\n", and the comparison in
  // expect would then see an extra byte.
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(console.get(), TCSANOW, &settings);
  const bool non_blocking = channel == Conversation::Channel::non_blocking_terminal;
  if (non_blocking) {
    // O_NONBLOCK belongs to the open file, not to the descriptor number, so the duplicate made
    // below shares it and the program's input and output both get it.
    make_non_blocking(console);
  }
  // Read back: a conversation proves something only on the terminal it was
  // meant for.
  termios set{};
  if (tcgetattr(console.get(), &set) != 0 || (set.c_lflag & ECHO) != 0 ||
      (set.c_oflag & OPOST) != 0 || (set.c_lflag & ICANON) == 0) {
    ADD_FAILURE() << "the terminal is not line-editing without echo and output translation";
  }
  if (is_non_blocking(console) != non_blocking) {
    ADD_FAILURE() << "the terminal is " << (non_blocking ? "not " : "") << "non-blocking";
  }
  // Each side is duplicated before it is moved, since a moved-from Descriptor holds none. The
  // program gets the console side for both streams, the harness the other.
  program.output.write_end = duplicate(console);
  program.input.read_end = std::move(console);
  program.output.read_end = duplicate(terminal);
  program.input.write_end = std::move(terminal);
  // Only the duplicates can be missing here; the two moved descriptors were checked when they were
  // opened.
  return program.output.write_end && program.output.read_end;
}

}  // namespace

Conversation::Conversation(const char* path, Channel channel) : program_(path) {
  if (channel != Channel::pipes) {
    skip_where_unavailable(Need::terminal);
  }
  // On failure the program is never started; connect_terminal has by then recorded why.
  if (!program_.opened() || (channel != Channel::pipes && !connect_terminal(program_, channel))) {
    return;
  }
  program_.start(channel == Channel::pipes ? PipedProgram::Session::inherited
                                           : PipedProgram::Session::own);
}

// Takes what the program writes, on standard output and standard error, until
// its output holds `size` bytes or has ended (std::string::npos: until both
// have ended), for `limit` at most.
void Conversation::receive_until(std::size_t size, std::chrono::milliseconds limit) {
  // One deadline covers all the reads, so output that trickles in cannot extend the limit.
  const auto deadline = Clock::now() + limit;
  // A finite size looks at standard output alone and stops when that ends. With npos the size is
  // never reached, so the loop runs until output has ended and then until errors have too.
  while (output_open_ ? received_.size() < size : size == std::string::npos && errors_open_) {
    // poll skips a negative descriptor and sets its revents to 0, so a stream that has ended is
    // neither waited for nor drained again.
    pollfd watched[2] = {{output_open_ ? program_.output.read_end.get() : -1, POLLIN, 0},
                         {errors_open_ ? program_.errors.read_end.get() : -1, POLLIN, 0}};
    if (poll(watched, 2, remaining(deadline)) <= 0) {
      return;
    }
    // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and draining is
    // what finds the end.
    if (watched[0].revents != 0) {
      output_open_ = drain(program_.output.read_end, received_);
    }
    if (watched[1].revents != 0) {
      errors_open_ = drain(program_.errors.read_end, errors_);
    }
  }
}

std::string Conversation::errors_written() const {
  return errors_.empty() ? "" : " and on standard error \"" + errors_ + "\"";
}

::testing::AssertionResult Conversation::expect(std::string_view text) {
  const std::string expected = as_written(text);
  // With 10 bytes matched and 5 expected, this waits for 15 bytes in all, or for the end of output
  // or the time limit.
  receive_until(matched_ + expected.size(), prompt_limit);
  const std::string_view written = std::string_view(received_).substr(matched_);
  // Output cut short compares unequal. Bytes beyond the expected text pass here and stay
  // unmatched, for the next expect, send or expect_exit to judge.
  if (written.substr(0, expected.size()) != expected) {
    return ::testing::AssertionFailure()
           << "expected \"" << expected << "\" but the program wrote \"" << written << "\""
           << errors_written();
  }
  matched_ += expected.size();
  return ::testing::AssertionSuccess();
}

void Conversation::send(std::string_view answer) {
  // What has arrived already, without waiting for more.
  receive_until(std::string::npos, std::chrono::milliseconds(0));
  // Only standard output is judged here; what arrived on standard error is kept in errors_ until
  // expect_exit.
  if (received_.size() != matched_) {
    ADD_FAILURE() << "the program wrote \"" << std::string_view(received_).substr(matched_)
                  << "\" before the answer \"" << answer << "\" was typed";
  }
  // write may take only part of the answer, so the rest is sent in further rounds. An empty answer
  // sends nothing.
  while (!answer.empty()) {
    const ssize_t written = write(program_.input.write_end.get(), answer.data(), answer.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      ADD_FAILURE() << "could not send the answer: " << std::strerror(errno);
      return;
    }
    answer.remove_prefix(static_cast<std::size_t>(written));
  }
}

::testing::AssertionResult Conversation::expect_exit() {
  receive_until(std::string::npos, prompt_limit);  // everything up to the end of both
  Run ended;
  program_.finish(ended);
  if (received_.size() != matched_ || !errors_.empty() || ended.status != 0) {
    return ::testing::AssertionFailure()
           << "exit status " << ended.status << " after the extra output \""
           << received_.substr(matched_) << "\"" << errors_written();
  }
  return ::testing::AssertionSuccess();
}

void expect_conversation(const char* path, Conversation::Channel channel,
                         std::span<const Turn> turns) {
  Conversation person(path, channel);
  for (const Turn& turn : turns) {
    // A mismatch leaves this function at once, so no later answer is typed to a program that has
    // gone astray.
    ASSERT_TRUE(person.expect(turn.written));
    if (!turn.typed.empty()) {
      person.send(turn.typed);
    }
  }
  EXPECT_TRUE(person.expect_exit());
}

}  // namespace dialogue_testing

// SPDX-License-Identifier: MIT
#include "console/descriptor_transfers.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace console {
namespace {

// What one scripted call does: fail with an error, or, for a read, hand over
// `bytes` (nothing is the end of the input, or an interruption where
// `interrupts`), for a write, take at most `taken` bytes (0 takes none and
// names no error).
struct Outcome {
  int error = 0;
  std::string_view bytes = {};
  std::size_t taken = 0;
  bool interrupts = false;
};

Outcome fails(int error) {
  return {error};
}
Outcome gives(std::string_view bytes) {
  return {0, bytes};
}
Outcome takes(std::size_t count) {
  return {0, {}, count};
}
// A read that the user interrupted, as a Ctrl-C does a console read on
// Windows: it gives no bytes, or fails with ERROR.
Outcome interrupted_read(int error = 0) {
  return {error, {}, 0, true};
}

// System calls that do what a script says, one outcome per call, and record
// what they were asked; past the end of its script a read ends the input, a
// write takes everything, and a wait succeeds.
struct ScriptedCalls {
  // Kept small so that short texts reach the cap: a read scripted to give 10 bytes hands over 8,
  // and 30 bytes need four writes.
  static constexpr std::size_t largest_transfer = 8;

  std::vector<Outcome> reads;
  std::vector<Outcome> writes;
  std::vector<Outcome> waits;
  std::size_t read_calls = 0;
  bool last_read_interrupted = false;
  std::size_t write_calls = 0;
  // Its size is also the index of the next scripted wait.
  std::vector<Readiness> waited_for;
  // Reads and writes share this list, so a test that pairs sizes with calls by index must use one
  // kind of call.
  std::vector<std::size_t> sizes_asked;
  std::vector<std::string> written;  // the bytes each write took, none when it failed

  long read(int, char* into, std::size_t size) {
    sizes_asked.push_back(size);
    const Outcome outcome = read_calls < reads.size() ? reads[read_calls] : Outcome{};
    ++read_calls;
    last_read_interrupted = outcome.interrupts;
    if (outcome.error != 0) {
      errno = outcome.error;
      return -1;
    }
    const std::size_t length = std::min(size, outcome.bytes.size());
    outcome.bytes.copy(into, length);
    return static_cast<long>(length);
  }

  long write(int, const char* bytes, std::size_t size) {
    sizes_asked.push_back(size);
    // The fallback cannot be a default outcome as in read: that one takes 0 bytes, which
    // write_everything reports as EIO.
    const Outcome outcome = write_calls < writes.size() ? writes[write_calls] : takes(size);
    ++write_calls;
    if (outcome.error != 0) {
      // The empty entry keeps `written` in step with `sizes_asked`, so that both can be indexed by
      // the number of the call.
      written.emplace_back();
      errno = outcome.error;
      return -1;
    }
    const std::size_t length = std::min(size, outcome.taken);
    written.emplace_back(bytes, length);
    return static_cast<long>(length);
  }

  bool interrupted() const { return last_read_interrupted; }

  bool wait(int, Readiness readiness) {
    // The outcome is picked before the push below, which moves the index on to the next one.
    const Outcome outcome = waited_for.size() < waits.size() ? waits[waited_for.size()] : Outcome{};
    waited_for.push_back(readiness);
    if (outcome.error != 0) {
      // Replaces the EAGAIN that led to the wait, so the caller of the loop sees why waiting
      // failed.
      errno = outcome.error;
      return false;
    }
    return true;
  }

  std::string all_written() const {
    std::string all;
    for (const std::string& bytes : written) {
      all += bytes;
    }
    return all;
  }
};

struct ReadCase {
  const char* name;
  std::vector<Outcome> reads;
  std::vector<Outcome> waits;
  std::string_view received;  // the bytes of a read that succeeds
  int error;                  // the errno of one that fails, else 0
  // Counts failed reads too: two EINTR and one success make 3.
  std::size_t read_calls;
  std::size_t waits_for_input;
};

// Where an outcome follows a failure that must be final, as gives("7") after EBADF, it is there to
// be left unused: a loop that wrongly retried would succeed with it. In WaitsAsOftenAsItMust the
// two EAGAIN lead to waits and the EINTR between them does not, hence 4 reads and 2 waits.
const ReadCase read_cases[] = {
    {"GivesWhatIsReady", {gives("12\n")}, {}, "12\n", 0, 1, 0},
    {"GivesNothingAtTheEnd", {gives("")}, {}, "", 0, 1, 0},
    {"RetriesAfterEintr", {fails(EINTR), fails(EINTR), gives("7")}, {}, "7", 0, 3, 0},
    {"WaitsAfterEagain", {fails(EAGAIN), gives("7")}, {}, "7", 0, 2, 1},
    {"WaitsAsOftenAsItMust",
     {fails(EAGAIN), fails(EINTR), fails(EAGAIN), gives("")},
     {},
     "",
     0,
     4,
     2},
    {"WaitsAfterEwouldblock", {fails(EWOULDBLOCK), gives("7")}, {}, "7", 0, 2, 1},
    {"FailsOnAnyOtherError", {fails(EISDIR)}, {}, "", EISDIR, 1, 0},
    {"FailsOnABadDescriptor", {fails(EBADF), gives("7")}, {}, "", EBADF, 1, 0},
    {"FailsWhenItCannotWait", {fails(EAGAIN), gives("7")}, {fails(ENOMEM)}, "", ENOMEM, 1, 1},
    {"AsksForNoMoreThanTheLargestTransfer", {gives("0123456789")}, {}, "01234567", 0, 1, 0},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.name;
}

class DescriptorReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DescriptorReads, ReadSome) {
  const ReadCase& row = GetParam();
  ScriptedCalls calls;
  calls.reads = row.reads;
  calls.waits = row.waits;
  char buffer[16];
  errno = 0;
  const Received received = read_some(calls, 0, buffer);
  EXPECT_EQ(received.failed, row.error != 0);
  EXPECT_FALSE(received.interrupted);
  if (row.error != 0) {
    EXPECT_EQ(errno, row.error);
    EXPECT_EQ(received.count, 0U);
  } else {
    EXPECT_EQ(std::string_view(buffer, received.count), row.received);
  }
  EXPECT_EQ(calls.read_calls, row.read_calls);
  EXPECT_EQ(calls.waited_for, std::vector<Readiness>(row.waits_for_input, Readiness::input));
  for (const std::size_t size : calls.sizes_asked) {
    EXPECT_EQ(size, ScriptedCalls::largest_transfer);
  }
}

// The prefix is empty and the row's name becomes the end of the test's name, so names must be
// unique within the table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, DescriptorReads, ::testing::ValuesIn(read_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// An interrupted read is neither the end of the input nor a read error, and is
// not tried again, whether it gave no bytes or failed (with EINTR too).
TEST(DescriptorInterruptions, AreToldApartFromTheEndAndFromErrors) {
  for (const int error : {0, EINVAL, EINTR}) {
    ScriptedCalls calls;
    calls.reads = {interrupted_read(error), gives("7")};
    char buffer[16];
    const Received received = read_some(calls, 0, buffer);
    EXPECT_TRUE(received.interrupted) << error;
    EXPECT_FALSE(received.failed) << error;
    EXPECT_EQ(received.count, 0U) << error;
    EXPECT_EQ(calls.read_calls, 1U) << error;
  }
}

struct WriteCase {
  const char* name;
  std::vector<Outcome> writes;
  std::vector<Outcome> waits;
  int error;                 // the errno of a write that fails, else 0
  std::string_view written;  // all the bytes taken, in order
  std::size_t waits_for_output;
};

// 30 bytes, sent as 8, 8, 8 and 6 when no write falls short.
constexpr std::string_view text = "Sn := 55\nfits no single write\n";

// Once a script is used up, the writes take all they are offered. ContinuesAfterShortWrites places
// 3 + 1 + 5 + 2 = 11 bytes by script, and the remaining 19 go out as 8, 8 and 3.
const WriteCase write_cases[] = {
    {"TakesEverythingInPiecesOfTheLargestTransfer", {}, {}, 0, text, 0},
    {"ContinuesAfterShortWrites", {takes(3), takes(1), takes(5), takes(2)}, {}, 0, text, 0},
    {"RetriesAfterEintr", {takes(3), fails(EINTR), takes(3)}, {}, 0, text, 0},
    {"WaitsAfterEagain", {takes(3), fails(EAGAIN), fails(EAGAIN), takes(1)}, {}, 0, text, 2},
    {"FailsOnAnError", {takes(3), fails(ENOSPC)}, {}, ENOSPC, text.substr(0, 3), 0},
    {"FailsWhenNothingIsTakenWithoutAReason", {takes(0)}, {}, EIO, "", 0},
    {"FailsWhenItCannotWait", {fails(EAGAIN)}, {fails(EINVAL)}, EINVAL, "", 1},
};

void PrintTo(const WriteCase& row, std::ostream* out) {
  *out << row.name;
}

class DescriptorWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DescriptorWrites, WriteEverything) {
  const WriteCase& row = GetParam();
  ScriptedCalls calls;
  calls.writes = row.writes;
  calls.waits = row.waits;
  errno = 0;
  EXPECT_EQ(write_everything(calls, 1, text), row.error == 0);
  if (row.error != 0) {
    EXPECT_EQ(errno, row.error);
  }
  // On a failure this holds the bytes taken before it, such as the first 3 ahead of ENOSPC.
  EXPECT_EQ(calls.all_written(), row.written);
  EXPECT_EQ(calls.waited_for, std::vector<Readiness>(row.waits_for_output, Readiness::output));
  // Each write asks for the rest, up to the largest transfer.
  std::size_t sent = 0;
  for (std::size_t call = 0; call != calls.written.size(); ++call) {
    // A failed write recorded no bytes, so `sent` stays put and the retry must ask for the same
    // size. With 3 bytes left, the last request is 3 and not 8.
    EXPECT_EQ(calls.sizes_asked[call],
              std::min(text.size() - sent, ScriptedCalls::largest_transfer));
    sent += calls.written[call].size();
  }
}

INSTANTIATE_TEST_SUITE_P(, DescriptorWrites, ::testing::ValuesIn(write_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// Hides the inherited constant: write_everything reads the one of the type it is given. 1024
// exceeds max_diagnostic_length, so the cap never splits a diagnostic.
struct LargeCalls : ScriptedCalls {
  static constexpr std::size_t largest_transfer = 1024;
};

TEST(Diagnostics, GoOutInOneWrite) {
  LargeCalls calls;
  errno = ENOSPC;
  write_diagnostic(calls, 2, "signum", "read error", "Bad file descriptor");
  EXPECT_EQ(calls.written, std::vector<std::string>{"signum: read error: Bad file descriptor\n"});
  EXPECT_EQ(errno, ENOSPC);  // kept for the caller
}

TEST(Diagnostics, ALongReasonIsCutShortBeforeTheNewline) {
  LargeCalls calls;
  const std::string reason(1000, 'x');
  write_diagnostic(calls, 2, "signum", "read error", reason);
  // Stops the test here if nothing was written, since the next lines index the first entry.
  ASSERT_EQ(calls.written.size(), 1U);
  EXPECT_EQ(calls.written[0].size(), max_diagnostic_length);
  // The 21 bytes are the 20 of "signum: read error: " and the newline, which leaves 235 for the
  // reason.
  EXPECT_EQ(calls.written[0],
            "signum: read error: " + reason.substr(0, max_diagnostic_length - 21) + "\n");
}

TEST(Diagnostics, AreContinuedAfterAShortWrite) {
  LargeCalls calls;
  // The first write takes 10 of the 45 bytes; the second, past the script, takes the other 35.
  calls.writes = {takes(10)};
  write_diagnostic(calls, 2, "signum", "write error", "No space left on device");
  EXPECT_EQ(calls.all_written(), "signum: write error: No space left on device\n");
  EXPECT_EQ(calls.write_calls, 2U);
}

}  // namespace
}  // namespace console

// SPDX-License-Identifier: MIT
// The harness's own tests: each check passes a fixture that answers and exits
// with status 0 (or 1 at a read or write error), and fails the same fixture
// with one fault that it can see: killed by a signal after the same output,
// which the harness sees as status 128 + 15; writing to standard error;
// writing beyond its answer; reading its answer a byte at a time; or exiting
// with status 0 after a write error.
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "testing/dialogue.hpp"

namespace dialogue_testing {
namespace {

const Dialogue answer{"EchoesTheAnswer", "7\n", "Number: 7\n"};

struct Check {
  const char* name;
  void (*run)(const char* path);
};

const Check checks[] = {
    {"Table", [](const char* path) { expect_dialogue(path, answer); }},
    {"Conversation",
     [](const char* path) {
       expect_conversation(path, Conversation::Channel::pipes, {{"Number: ", "7\n"}, {"7\n"}});
     }},
    {"TerminalConversation",
     [](const char* path) {
       expect_conversation(path, Conversation::Channel::terminal, {{"Number: ", "7\n"}, {"7\n"}});
     }},
    {"ReadError",
     [](const char* path) { expect_read_error(path, UnreadableInput::directory, "Number: "); }},
    {"LateAnswers", [](const char* path) { expect_late_answers(path, answer); }},
    {"SlowlyDrainedOutput", [](const char* path) { expect_slowly_drained_output(path, answer); }},
    {"FewTransfers", [](const char* path) { expect_few_transfers(path, answer); }},
    {"WriteError",
     [](const char* path) { expect_write_error(path, answer.input, OutputTo::full_device); }},
};

// A fixture with one fault, what every failure it causes must show of it, and
// the checks that must fail it: every check, unless some are named.
struct Fault {
  const char* name;
  const char* path;
  const char* shown;
  std::vector<std::string_view> failed_by = {};
};

const Fault faults[] = {
    {"KilledByASignal", DYING_FIXTURE_PATH, "143"},
    {"WritingToStandardError", COMPLAINING_FIXTURE_PATH, "a stray diagnostic"},
    // On the full device, the line beyond the answer goes nowhere.
    {"WritingBeyondItsAnswer",
     OVERRUNNING_FIXTURE_PATH,
     "and more",
     {"Table", "Conversation", "TerminalConversation", "ReadError", "LateAnswers",
      "SlowlyDrainedOutput", "FewTransfers"}},
    {"ReadingAByteAtATime", OVERREADING_FIXTURE_PATH, "reads of the input", {"FewTransfers"}},
    {"ExitingWith0AfterAWriteError",
     IGNORING_FIXTURE_PATH,
     "the exit status after a write error",
     {"WriteError"}},
    {"SpinningWhileItWaits", SPINNING_FIXTURE_PATH, "us of processor time (", {"LateAnswers"}},
};

// Each fault with each check that must fail it.
std::vector<std::tuple<Check, Fault>> checks_and_faults() {
  std::vector<std::tuple<Check, Fault>> pairs;
  for (const Fault& fault : faults) {
    for (const Check& check : checks) {
      if (fault.failed_by.empty() || std::find(fault.failed_by.begin(), fault.failed_by.end(),
                                               check.name) != fault.failed_by.end()) {
        pairs.emplace_back(check, fault);
      }
    }
  }
  return pairs;
}

void PrintTo(const Check& check, std::ostream* out) {
  *out << check.name;
}

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.name;
}

class HarnessChecks : public ::testing::TestWithParam<Check> {};

TEST_P(HarnessChecks, PassAProgramThatExits) {
  GetParam().run(EXITING_FIXTURE_PATH);
}

std::string check_name(const ::testing::TestParamInfo<Check>& check) {
  return check.param.name;
}

INSTANTIATE_TEST_SUITE_P(, HarnessChecks, ::testing::ValuesIn(checks), check_name);

// The messages of the failures that `check` reports on the fixture at `path`,
// taken from Google Test rather than reported; a skip is passed on.
struct Reported {
  std::vector<std::string> failures;
  std::string skipped;
};

Reported reported_by(const Check& check, const char* path) {
  ::testing::TestPartResultArray results;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    try {
      check.run(path);
    } catch (const ::testing::AssertionException&) {
      // a skip, recorded in `results`
    }
  }
  Reported reported;
  for (int index = 0; index != results.size(); ++index) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(index);
    if (result.skipped()) {
      reported.skipped = result.message();
    } else {
      reported.failures.emplace_back(result.message());
    }
  }
  return reported;
}

class HarnessFaults : public ::testing::TestWithParam<std::tuple<Check, Fault>> {};

TEST_P(HarnessFaults, FailTheFault) {
  const auto& [check, fault] = GetParam();
  const Reported reported = reported_by(check, fault.path);
  if (!reported.skipped.empty() && reported.failures.empty()) {
    GTEST_SKIP() << reported.skipped;
  }
  ASSERT_FALSE(reported.failures.empty()) << check.name << " passed " << fault.name;
  bool shown = false;
  for (const std::string& failure : reported.failures) {
    shown = shown || failure.find(fault.shown) != std::string::npos;
  }
  EXPECT_TRUE(shown) << "no failure shows \"" << fault.shown
                     << "\"; the first: " << reported.failures.front();
}

std::string check_and_fault_name(const ::testing::TestParamInfo<std::tuple<Check, Fault>>& pair) {
  return std::string(std::get<0>(pair.param).name) + "_" + std::get<1>(pair.param).name;
}

INSTANTIATE_TEST_SUITE_P(, HarnessFaults, ::testing::ValuesIn(checks_and_faults()),
                         check_and_fault_name);

TEST(HarnessRuns, GiveADeathBySignalAs128PlusItsNumber) {
  const dialogue_testing::Run run = run_program(DYING_FIXTURE_PATH, answer.input);
  EXPECT_EQ(run.output, answer.output);
  EXPECT_EQ(run.status, 128 + SIGTERM);
}

// A turn holds everything the program writes before its answer is typed: the
// fixture has written its whole prompt, one write, when the answer goes.
TEST(HarnessConversations, FailAnAnswerTypedBeforeThePromptEnded) {
  EXPECT_NONFATAL_FAILURE(expect_conversation(EXITING_FIXTURE_PATH, Conversation::Channel::pipes,
                                              {{"Num", "7\n"}, {"ber: 7\n"}}),
                          "before the answer");
}

// The numbers below `limit` that no descriptor of this process holds.
std::vector<int> free_descriptors_below(int limit) {
  std::vector<int> free;
  for (int descriptor = 0; descriptor != limit; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) < 0) {
      free.push_back(descriptor);
    }
  }
  return free;
}

// With room for one pipe and a half, the second pipe of a run cannot be
// opened: the run fails, and the first pipe is closed again.
TEST(HarnessDescriptors, LeakNoneWhenAPipeCannotBeOpened) {
  rlimit limits{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
  int limit = 0;
  while (free_descriptors_below(limit).size() < 3) {
    ++limit;
  }
  const std::vector<int> free_before = free_descriptors_below(limit + 8);
  rlimit lowered = limits;
  lowered.rlim_cur = static_cast<rlim_t>(limit);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  EXPECT_NONFATAL_FAILURE(run_program(EXITING_FIXTURE_PATH, "7\n"), "Too many open files");
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
  EXPECT_EQ(free_descriptors_below(limit + 8), free_before);
}

}  // namespace
}  // namespace dialogue_testing

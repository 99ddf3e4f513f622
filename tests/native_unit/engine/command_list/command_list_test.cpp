// tests/native_unit/engine/command_list/command_list_test.cpp: what the controller's runs and the
// AP polls do with an entry, how a command runs, the progress they report and the run header.
#include "engine/command_list/command_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sweep::command_list {
namespace {

// Gives the step as text, so that a failed comparison prints a readable word instead of an
// enumerator's number.
const char* name(EntryStep step) {
  switch (step) {
    case EntryStep::wait:
      return "wait";
    case EntryStep::skip:
      return "skip";
    case EntryStep::command:
      break;
  }
  return "command";
}

TEST(CommandList, EntryStepOfEachCaller) {
  // `rules` is a reference, not a copy, because the failure message below compares its address
  // with kApPollRules to name the caller. Among the rows, the two callers differ just for a plain
  // entry without a command: the AP skips it and the controller runs it.
  static const struct {
    const CallerRules& rules;
    bool special, positive_wait, has_command;
    const char* step;
  } kCases[] = {
      {kApPollRules, true, true, false, "wait"},
      {kControllerRules, true, true, false, "wait"},
      {kApPollRules, true, false, false, "skip"},  // sleep_0, or a wait rejected as too long
      {kControllerRules, true, false, false, "skip"},
      {kApPollRules, false, false, false,
       "skip"},  // a plain entry without a command: the AP skips it
      {kControllerRules, false, false, false, "command"},  // ... the controller runs it
      {kApPollRules, false, true, true, "command"},  // a positive number counts only when special
      {kApPollRules, true, false, true, "command"},  // %reload%
      {kControllerRules, false, false, true, "command"},
  };
  for (const auto& c : kCases) {
    // Compares the characters; a plain equality test on two C strings would compare their
    // addresses.
    EXPECT_STREQ(name(entry_step(c.rules, c.special, c.positive_wait, c.has_command)), c.step)
        << (&c.rules == &kApPollRules ? "ap" : "controller") << " special=" << c.special
        << " positive=" << c.positive_wait << " command=" << c.has_command;
  }
}

TEST(CommandList, HowACommandRunsForEachCaller) {
  // Timeout and interactivity vary independently for the AP: the SCP copy is interactive with the
  // usual 180, while the TFTP archive download gets 3600 without being interactive. The mixed-case
  // rows show that letter case does not matter. For the controller, all the rows expect 120 and no
  // interaction.
  static const struct {
    const char* command;
    int ap_timeout;
    bool ap_interactive;
    int controller_timeout;
    bool controller_interactive;
  } kCases[] = {
      {"show clock", 180, false, 120, false},
      {"ARCHIVE Download-SW /reload tftp://10.0.0.1/img.tar", 3600, false, 120, false},
      {"archive download-sw sftp://10.0.0.1/img.tar", 3600, true, 120, false},
      {"copy SCP://host/file flash:file", 180, true, 120, false},
      {"copy ftp://host/file flash:file", 180, false, 120, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(read_timeout(kApPollRules, c.command), c.ap_timeout) << c.command;
    EXPECT_EQ(runs_interactively(kApPollRules, c.command), c.ap_interactive) << c.command;
    EXPECT_EQ(read_timeout(kControllerRules, c.command), c.controller_timeout) << c.command;
    EXPECT_EQ(runs_interactively(kControllerRules, c.command), c.controller_interactive)
        << c.command;
  }
}

TEST(CommandList, ProgressPercentDividesFirst) {
  // The rows with 29 pin down the order of the arithmetic. In floating point, 29 / 100 * 100 is
  // slightly below 29 and is cut to 28, where multiplying first would give 29; likewise 29 of 50
  // gives 57, not 58. A total of 0 counts as complete.
  static const struct {
    std::int64_t handled, total, percent;
  } kCases[] = {{0, 0, 100},   {1, 3, 33},   {2, 3, 66}, {3, 3, 100},
                {29, 100, 28}, {29, 50, 57}, {0, 7, 0}};
  for (const auto& c : kCases)
    EXPECT_EQ(progress_percent(c.handled, c.total), c.percent) << c.handled << "/" << c.total;
}

// Collects what one Progress object reports over `steps` calls. `steps` must not be negative,
// since it is cast to an unsigned size for the reservation.
std::vector<std::int64_t> progress_steps(std::int64_t total, int steps) {
  Progress progress(total);
  std::vector<std::int64_t> reported;
  reported.reserve(static_cast<std::size_t>(steps));
  for (int i = 0; i < steps; ++i) reported.push_back(progress.step());
  return reported;
}

TEST(CommandList, ProgressReportsEachItemHandled) {
  EXPECT_EQ(progress_steps(3, 3), (std::vector<std::int64_t>{33, 66, 100}));
  // The 29th of 100 steps reports 28, the same rounding as in the percent table above.
  EXPECT_EQ(progress_steps(100, 29).back(), 28);
  // With nothing to do, each step reports 100 and no division by zero takes place.
  EXPECT_EQ(progress_steps(0, 2), (std::vector<std::int64_t>{100, 100}));
}

TEST(CommandList, RunHeadersOfTheControllerAndAnAp) {
  // The two trailing fields are left out here, and the header then has neither an Ip nor an SN
  // attribute.
  EXPECT_EQ(run_header({"T", "eWLC", "wlc1", "eWLC-9800", "None"}),
            "<run timestamp='T' device='eWLC' hostname='wlc1' model='eWLC-9800' version='None'>\n");
  // All seven fields are given in their declared order, address before serial. The space and the
  // slash in the host name appear unchanged.
  EXPECT_EQ(run_header({"T", "D", "AP 01/2", "C9120", "17.9", "10.0.0.5", "FCW1"}),
            "<run timestamp='T' device='D' hostname='AP 01/2' model='C9120' version='17.9'"
            " Ip='10.0.0.5' SN='FCW1'>\n");
}

}  // namespace
}  // namespace sweep::command_list

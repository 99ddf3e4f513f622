// tests/native_unit/engine/command_list/entry_plan_test.cpp: the plan of one command-list entry:
// what it logs and writes before it runs, how its command runs, and which parts of the engine's
// answer it reads (only those it needs, so that a part that would fail is never read).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/command_list/command_list.h"

namespace sweep::command_list {
namespace {

/// The parts of an entry's answer.
struct Facts {
  bool special, positive_wait, has_command;
  std::string command;
  bool needs_confirm;
};

template <class T>
std::function<T()> reading(std::string& read, char letter, T value) {
  return [&read, letter, value] {
    read += letter;
    return value;
  };
}

/// An answer whose parts append to `read`, in order, the letters of those read: s(pecial),
/// p(ositive wait), h(as command), n (the seconds' text), c(ommand sent), y (needs confirm).
EntryAnswer answer_of(const Facts& f, std::string& read) {
  return {reading(read, 's', f.special),     reading(read, 'p', f.positive_wait),
          reading(read, 'h', f.has_command), reading(read, 'n', std::string("5")),
          reading(read, 'c', f.command),     reading(read, 'y', f.needs_confirm)};
}

/// The plan of an entry with `facts`, the parts read not kept.
EntryPlan plan_of(const CallerRules& rules, const Facts& facts,
                  const std::function<std::string(const std::string&)>& line) {
  std::string read;
  return plan_entry(rules, answer_of(facts, read), line);
}

std::string line_of(const std::string& shown) { return "RUN " + shown; }

TEST(EntryPlan, ReadsOnlyWhatEachStepNeeds) {
  static const struct {
    const CallerRules& rules;
    Facts facts;
    EntryStep step;
    HowToRun how;
    const char* read;
  } kCases[] = {
      {kApPollRules, {true, true, false, "", false}, EntryStep::wait, HowToRun::send, "sphn"},
      {kApPollRules, {true, false, false, "", false}, EntryStep::skip, HowToRun::send, "sph"},
      {kApPollRules, {false, true, false, "", false}, EntryStep::skip, HowToRun::send, "sh"},
      {kControllerRules,
       {false, false, false, "None", false},
       EntryStep::command,
       HowToRun::send,
       "shcy"},
      {kApPollRules,
       {true, false, true, "reload", true},
       EntryStep::command,
       HowToRun::confirmed,
       "sphcy"},
      // A transfer runs interactively without asking whether it needs a confirmation.
      {kApPollRules,
       {false, false, true, "copy scp://h/f flash:f", true},
       EntryStep::command,
       HowToRun::transfer,
       "shc"},
      {kControllerRules,
       {false, false, true, "copy scp://h/f flash:f", false},
       EntryStep::command,
       HowToRun::send,
       "shcy"},
  };
  for (const auto& c : kCases) {
    std::string read;
    EntryPlan plan = plan_entry(c.rules, answer_of(c.facts, read), line_of);
    EXPECT_EQ(plan.step, c.step) << c.facts.command << " " << c.read;
    EXPECT_EQ(read, c.read) << c.facts.command;
    if (plan.step == EntryStep::command) {
      EXPECT_EQ(plan.how, c.how) << c.facts.command;
    }
  }
}

TEST(EntryPlan, LinesPiecesAndTimeouts) {
  EntryPlan plan = plan_of(kApPollRules, {true, true, false, "", false}, line_of);
  EXPECT_EQ(plan.log_line, "[SLEEP] Waiting 5s before next command...");
  EXPECT_EQ(plan.file_piece, wait_block("5"));

  Facts download{false, false, true, "archive download-sw /reload tftp://h/i.tar", false};
  plan = plan_of(kApPollRules, download, line_of);
  EXPECT_EQ(plan.log_line, "RUN archive download-sw /reload tftp://h/i.tar");
  EXPECT_EQ(plan.read_timeout, 3600);
  plan = plan_of(kControllerRules, download, line_of);
  EXPECT_EQ(plan.read_timeout, 120);

  // The password is sent as written, but neither logged, written nor kept in the output.
  plan = plan_of(kApPollRules, {false, false, true, "ip sftp password s3cret", false}, line_of);
  EXPECT_EQ(plan.log_line, "RUN ip sftp password ********");
  EXPECT_EQ(plan.file_piece, command_header("ip sftp password ********"));
  EXPECT_EQ(plan.read_timeout, 180);
  EXPECT_EQ(output_record(plan, "echo s3cret ok"), "echo ******** ok\n");
}

}  // namespace
}  // namespace sweep::command_list

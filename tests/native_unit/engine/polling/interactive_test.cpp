// tests/native_unit/engine/polling/interactive_test.cpp: an interactive run's prompts, what its
// log shows, the password it masks, its result line and its time limit.
#include "engine/polling/interactive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/native_unit/test_unicode_db.h"

namespace sweep {
namespace {

// For each chunk: what the log shows of it, the prompt answered, whether the device reported
// the end.
struct Step {
  std::optional<std::string> shown;
  PromptAnswer answer;
  bool completed;
  bool operator==(const Step& o) const {
    return std::tie(shown, answer, completed) == std::tie(o.shown, o.answer, o.completed);
  }
};

void PrintTo(const Step& s, std::ostream* os) {
  *os << ::testing::PrintToString(s.shown) << " answer " << static_cast<int>(s.answer)
      << " completed " << s.completed;
}

/// Feeds `chunks` to a run that has a user name and `password` to give.
std::vector<Step> feed(Transcript& transcript, const std::vector<std::string>& chunks,
                       const std::string& password) {
  std::vector<Step> steps;
  for (const std::string& chunk : chunks) {
    std::optional<std::string> shown = transcript.receive(chunk);
    PromptAnswer answer = transcript.answer(true, true);
    if (answer == PromptAnswer::password) transcript.typed_password(password);
    steps.push_back({shown, answer, transcript.reports_completion()});
  }
  return steps;
}

TEST(Transcript, AnswersPromptsAndMasksTheTypedPassword) {
  Transcript transcript(false);
  std::vector<Step> steps = feed(transcript,
                                 {"copy sftp://h/f\nUsername: ", "Password: ", "Echo s3cret\n",
                                  "Image transfer completed\nAP1#"},
                                 "s3cret");
  EXPECT_EQ(steps, (std::vector<Step>{
                       {"copy sftp://h/f\nUsername: ", PromptAnswer::username, false},
                       {"Password: ", PromptAnswer::password, false},
                       {"Echo ********\n", PromptAnswer::none, false},
                       {"Image transfer completed\nAP1#", PromptAnswer::none, true},
                   }));
  // the run returns what came after the last answer
  EXPECT_EQ(transcript.shown(), "Echo ********\nImage transfer completed\nAP1#");
  EXPECT_EQ(transcript.result_line(airtrace_tests::unicode_db()),
            "[IMAGE DOWNLOAD] Result: Image transfer completed");
}

TEST(Transcript, ImageDownloadLogsOnlyProgressMarks) {
  Transcript transcript(true);
  std::vector<Step> steps =
      feed(transcript,
           {"archive download-sw\n", "!!!..!\n!!", "Proceed? [confirm]", "archive done\n"}, "");
  EXPECT_EQ(steps, (std::vector<Step>{
                       {std::nullopt, PromptAnswer::none, false},
                       {"!!!..!", PromptAnswer::none, false},
                       {std::nullopt, PromptAnswer::confirm, false},
                       {std::nullopt, PromptAnswer::none, true},
                   }));
  EXPECT_EQ(transcript.result_line(airtrace_tests::unicode_db()),
            "[IMAGE DOWNLOAD] Result: archive done");
}

TEST(Interactive, RunTimeLimitIsAnHour) {
  EXPECT_FALSE(run_time_exceeded(3600.0));
  EXPECT_TRUE(run_time_exceeded(3600.5));
}

}  // namespace
}  // namespace sweep

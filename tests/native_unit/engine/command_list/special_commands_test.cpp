// tests/native_unit/engine/command_list/special_commands_test.cpp: what a wait or a confirmed
// command gives, and which waits are too long.
#include "engine/command_list/special_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace sweep {
namespace {

using Kind = ClassifiedEntry::Kind;

TEST(SpecialCommands, CheckAnswers) {
  static const struct {
    Kind kind;
    std::optional<std::int64_t> seconds;  // empty: beyond the 64-bit range
    bool special, gives_command, needs_confirm, gives_seconds, rejected_wait;
  } kCases[] = {
      {Kind::wait, 5, true, false, false, true, false},
      {Kind::wait, 0, true, false, false, true, false},
      {Kind::wait, 3601, true, false, false, false, true},
      {Kind::wait, std::nullopt, true, false, false, false, true},
      {Kind::confirmed, 0, true, true, true, false, false},
      {Kind::plain, 0, false, true, false, false, false},
  };
  for (const auto& c : kCases) {
    SpecialCheck check = special_check(c.kind, c.seconds);
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind) << " seconds "
                                      << (c.seconds ? *c.seconds : -1));
    EXPECT_EQ(check.special, c.special);
    EXPECT_EQ(check.gives_command, c.gives_command);
    EXPECT_EQ(check.needs_confirm, c.needs_confirm);
    EXPECT_EQ(check.gives_seconds, c.gives_seconds);
    EXPECT_EQ(check.rejected_wait, c.rejected_wait);
  }
}

TEST(SpecialCommands, WaitsLongerThanAnHourAreRejected) {
  EXPECT_FALSE(rejects_wait(0));
  EXPECT_FALSE(rejects_wait(3600));
  EXPECT_TRUE(rejects_wait(3601));
  EXPECT_TRUE(rejects_wait(std::nullopt));  // beyond the 64-bit range
}

}  // namespace
}  // namespace sweep

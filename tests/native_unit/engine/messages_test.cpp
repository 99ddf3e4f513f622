// tests/native_unit/engine/messages_test.cpp: the log lines whose layout is counted in characters.
#include "engine/messages.h"

#include <gtest/gtest.h>

namespace sweep::messages {
namespace {

TEST(Messages, CommandLinePadsAddressAndNameByCharacters) {
  EXPECT_EQ(ap_command_line("2024-01-02 03:04:05", "10.0.0.1", "\u00c4\u00df", "show clock"),
            "2024-01-02 03:04:05 | 10.0.0.1        | \u00c4\u00df              | show clock");
  EXPECT_EQ(ap_command_line("T", "1.2.3.4", "a-name-longer-than-15", "x"),
            "T | 1.2.3.4         | a-name-longer-than-15 | x");
}

}  // namespace
}  // namespace sweep::messages

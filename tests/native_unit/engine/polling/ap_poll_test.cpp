// tests/native_unit/engine/polling/ap_poll_test.cpp: the run header of an AP's log, the record of
// a transfer, and the small rules of a poll.
#include "engine/polling/ap_poll.h"

#include <gtest/gtest.h>

#include "tests/native_unit/test_unicode_db.h"

namespace sweep {
namespace {

std::string header_of(std::string_view version_output, std::string_view inventory) {
  ApIdentity id = identify_ap(inventory, version_output, airtrace_tests::unicode_db());
  return ap_run_header("T", "D", "AP1", "C9120", "10.0.0.5", id);
}

TEST(ApPoll, RunHeaderMarksWhatTheApDoesNotGive) {
  EXPECT_EQ(header_of("AP Running Image : 17.9.4a\n", "PID: C9120, SN: FCW123"),
            "<run timestamp='T' device='D' hostname='AP1' model='C9120' version='17.9.4a'"
            " Ip='10.0.0.5' SN='FCW123'>\n");
  EXPECT_EQ(header_of("", ""),
            "<run timestamp='T' device='D' hostname='AP1' model='C9120' version='UNKNOWN'"
            " Ip='10.0.0.5' SN='UNKNOWN'>\n");
}

TEST(ApPoll, TransferRecordNamesTheLastLine) {
  static const struct {
    const char* output;
    const char* record;
  } kCases[] = {
      {"Copying...\n  Done: 123 bytes  \nAP1#", "\n[IMAGE DOWNLOAD] Result: AP1#\n"},
      {"Error: no such file\n\n   \n", "\n[IMAGE DOWNLOAD] Result: Error: no such file\n"},
      {"", "\n[IMAGE DOWNLOAD] Result: \n"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(transfer_record(c.output, airtrace_tests::unicode_db()), c.record) << c.output;
}

TEST(ApPoll, ModelNumberReplacesTheModelUnlessUnknown) {
  EXPECT_TRUE(takes_model_number("C9120AXI-B"));
  EXPECT_FALSE(takes_model_number("UNKNOWN"));
  EXPECT_TRUE(takes_model_number("UNKNOWN "));
}

TEST(ApPoll, DriveLettersOnlyOnNt) {
  EXPECT_TRUE(has_drive_letters("nt"));
  EXPECT_FALSE(has_drive_letters("posix"));
  EXPECT_FALSE(has_drive_letters("NT"));
}

}  // namespace
}  // namespace sweep

// tests/native_unit/engine/polling/poller_test.cpp: how many workers the poller runs, its image
// download mode, and how it reads the polls' results.
#include "engine/polling/poller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace sweep {
namespace {

TEST(Poller, WorkerCountIsExactUpTo2To53) {
  constexpr std::int64_t k2To53 = std::int64_t{1} << 53;
  static const struct {
    std::int64_t count;
    int overflow;                         // the sign of a count beyond the 64-bit range
    std::optional<std::int64_t> workers;  // empty where the runtime divides
  } kCases[] = {
      {-5, 0, 1},
      {0, 0, 1},
      {1, 0, 1},
      {49, 0, 49},
      {50, 0, 25},
      {99, 0, 50},
      {100, 0, 25},
      {499, 0, 125},
      {500, 0, 50},
      {501, 0, 51},
      {k2To53, 0, 900719925474100},
      {k2To53 + 1, 0, std::nullopt},
      {0, 1, std::nullopt},
      {0, -1, 1},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(exact_worker_count(c.count, c.overflow), c.workers) << c.count << " " << c.overflow;
}

TEST(Poller, ImageDownloadModeIsExact) {
  EXPECT_TRUE(is_image_download_mode("AP Image Download"));
  EXPECT_FALSE(is_image_download_mode("AP Custom Cmd List"));
  EXPECT_FALSE(is_image_download_mode("ap image download"));
  EXPECT_FALSE(is_image_download_mode(std::nullopt));  // a mode that is not text
}

TEST(Poller, SuccessIsAStatusStartingWithSuccess) {
  EXPECT_TRUE(is_success_status("success"));
  EXPECT_TRUE(is_success_status("success!"));
  EXPECT_FALSE(is_success_status("fail: success"));
  EXPECT_FALSE(is_success_status(""));
}

TEST(Poller, ResultPositionsNameARow) {
  static const struct {
    std::optional<std::int64_t> position;  // empty: beyond the 64-bit range
    std::size_t count;
    bool names;
  } kCases[] = {{0, 3, true}, {2, 3, true}, {3, 3, false}, {-1, 3, false}, {std::nullopt, 3, false},
                {0, 0, false}};
  for (const auto& c : kCases) {
    EXPECT_EQ(names_a_row(c.position, c.count), c.names)
        << (c.position ? *c.position : -999) << " of " << c.count;
  }
}

}  // namespace
}  // namespace sweep

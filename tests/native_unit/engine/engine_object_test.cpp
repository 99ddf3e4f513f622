// tests/native_unit/engine/engine_object_test.cpp: the numbering of run folders and how a
// shutdown hands out the sessions it ends.
#include "engine/engine_object.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sweep {
namespace {

TEST(RunFolderNumbering, NumberTextIsTheNameWithoutEveryRun) {
  static const struct {
    const char* name;
    std::optional<std::string> text;
  } kCases[] = {
      {"RUN3", "3"},          {"RUN2RUN3", "23"},
      {"RUNUN", "UN"},        {"RUN", ""},
      {"RUN 5", " 5"},        {"RUN\u0665", "\u0665"},
      {"run9", std::nullopt}, {"xRUN7", std::nullopt},
      {"Run4", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(run_number_text(c.name), c.text) << c.name;
}

TEST(RunFolderNumbering, NextNumberIsTheLargestPlusOne) {
  static const struct {
    std::vector<std::string> numbers;
    const char* following;
  } kCases[] = {
      {{}, "1"},
      {{"1", "2", "10"}, "11"},
      {{"10", "9"}, "11"},
      {{"0"}, "1"},
      {{"999"}, "1000"},
      {{"-3"}, "-2"},
      {{"-1"}, "0"},
      {{"-100"}, "-99"},
      {{"-12", "-3"}, "-2"},
      {{"5", "-7"}, "6"},
      {{"99999999999999999999"}, "100000000000000000000"},
      {{"123456789012345678901234567890", "9"}, "123456789012345678901234567891"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(next_run_number(c.numbers), c.following) << ::testing::PrintToString(c.numbers);
  }
}

TEST(RunFolderNumbering, IdsTryEachFollowingNumber) {
  RunIds ids({"3", "1"});
  EXPECT_EQ(ids.next(), "RUN4");
  EXPECT_EQ(ids.next(), "RUN5");
  RunIds first({});
  EXPECT_EQ(first.next(), "RUN1");
  EXPECT_EQ(first.next(), "RUN2");
}

TEST(Shutdown, EndsSessionsSideBySideUpTo32) {
  static const struct {
    std::size_t sessions, threads;
  } kCases[] = {{0, 0}, {1, 0}, {2, 2}, {32, 32}, {33, 32}, {1000, 32}};
  for (const auto& c : kCases)
    EXPECT_EQ(session_ending_threads(c.sessions), c.threads) << c.sessions;
}

TEST(Shutdown, HandsOutEachSessionOnceAndKeepsTheFirstError) {
  static const struct {
    std::size_t items;
    std::vector<std::string> failures;
    std::vector<std::size_t> taken;
    std::optional<std::string> first;
  } kCases[] = {
      {0, {}, {}, std::nullopt},
      {3, {}, {0, 1, 2}, std::nullopt},
      {2, {"first", "second"}, {0, 1}, "first"},
  };
  for (const auto& c : kCases) {
    SharedWork work(c.items);
    std::vector<std::size_t> taken;
    while (std::optional<std::size_t> i = work.take()) taken.push_back(*i);
    for (const std::string& failure : c.failures)
      work.fail(std::make_exception_ptr(std::runtime_error(failure)));
    std::optional<std::string> first;
    if (std::exception_ptr failure = work.first_failure()) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::runtime_error& e) {
        first = e.what();
      }
    }
    EXPECT_EQ(taken, c.taken) << c.items;
    EXPECT_EQ(first, c.first) << c.items;
  }
}

}  // namespace
}  // namespace sweep

// tests/native_unit/engine/frame/ap_rows_test.cpp: which rows a flash check and a model group
// choose.
#include "engine/frame/ap_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "tests/native_unit/test_unicode_db.h"

namespace sweep {
namespace {

TEST(ApRows, FlashCheckNarrowsOnlyOnItsExactModes) {
  static const struct {
    const char* operation;
    const char* workflow;
    bool narrows;
  } kCases[] = {
      {"WLC & AP", "AP Flash Checker", true},  {"WLC & AP", "", false},
      {"WLC & AP", "ap flash checker", false}, {"WLC & AP ", "AP Flash Checker", false},
      {"AP only", "AP Flash Checker", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(narrows_to_flash_models(c.operation, c.workflow), c.narrows)
        << c.operation << "|" << c.workflow;
  }
}

TEST(ApRows, ModelGroupNumbersAreRunsOfFourDigits) {
  using Numbers = std::optional<std::vector<std::string_view>>;
  static const struct {
    const char* label;
    Numbers numbers;
  } kCases[] = {
      {"All AP Models", std::nullopt},
      {"Wi-Fi 6E", std::nullopt},
      {"913", std::nullopt},
      {"9130 / 9136", Numbers{{"9130", "9136"}}},
      {"C91305", Numbers{{"9130"}}},
      {"91309136", Numbers{{"9130", "9136"}}},
      {"1234567", Numbers{{"1234"}}},
      {"All AP Models 9130", Numbers{{"9130"}}},
      {"\u0669\u0661\u0663\u0660", Numbers{{"\u0669\u0661\u0663\u0660"}}},  // Arabic-Indic
  };
  for (const auto& c : kCases)
    EXPECT_EQ(model_group_numbers(c.label, airtrace_tests::unicode_db()), c.numbers) << c.label;
}

}  // namespace
}  // namespace sweep

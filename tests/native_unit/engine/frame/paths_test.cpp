// tests/native_unit/engine/frame/paths_test.cpp: the base folder of an application bundle and the
// date folders of a run.
#include "engine/frame/paths.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace sweep {
namespace {

TEST(Paths, BundleBaseIsTheAncestorAboveContentsMacOS) {
  static const struct {
    const char* folder;
    const char* parent;
    std::size_t ancestors;
    std::optional<std::size_t> index;
  } kCases[] = {
      {"MacOS", "Contents", 5, 3},
      {"MacOS", "Contents", 4, 3},
      {"MacOS", "Contents", 3, 2},
      {"MacOS", "contents", 5, std::nullopt},
      {"macos", "Contents", 5, std::nullopt},
      {"Tool", "Apps", 3, std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(bundle_base_ancestor(c.folder, c.parent, c.ancestors), c.index)
        << c.folder << "/" << c.parent << " " << c.ancestors;
  }
}

TEST(Paths, DateFolderNamesArePadded) {
  static const struct {
    long year, month, day;
    std::array<std::string, 3> names;
  } kCases[] = {
      {2025, 3, 5, {"2025", "03", "05"}},
      {2026, 12, 31, {"2026", "12", "31"}},
      {999, 1, 9, {"0999", "01", "09"}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(date_folder_names(c.year, c.month, c.day), c.names) << c.year;
}

}  // namespace
}  // namespace sweep

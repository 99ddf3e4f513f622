// tests/native_unit/engine/frame/file_append_test.cpp: an append in one step of platform calls:
// what it writes, where it creates a file, and which step it reports failed.
#include "engine/frame/file_append.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace sweep {
namespace {

#ifndef _WIN32
std::string scratch_folder() {
  char name[] = "/tmp/file_append_test_XXXXXX";
  const char* made = mkdtemp(name);
  EXPECT_NE(made, nullptr);
  return made ? made : "";
}

std::string content(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(FileAppend, CreatesTheFileAndAppendsEachPieceWhole) {
  std::string folder = scratch_folder();
  std::string file = folder + "/ap.log";
  for (std::string_view piece : {"<run>\n", "", "\n<cmd string='x'>\n\tx\n", "out\n"}) {
    AppendResult result = append_to_file(file, piece);
    EXPECT_EQ(result.failed, AppendResult::Failed::nothing) << piece;
  }
  EXPECT_EQ(content(file), "<run>\n\n<cmd string='x'>\n\tx\nout\n");
  std::remove(file.c_str());
  std::remove(folder.c_str());
}

TEST(FileAppend, ReportsTheStepThatFailedWithItsErrno) {
  std::string folder = scratch_folder();
  AppendResult missing = append_to_file(folder + "/no/such/folder/ap.log", "x");
  EXPECT_EQ(missing.failed, AppendResult::Failed::open);
  EXPECT_EQ(missing.err_no, ENOENT);
  AppendResult on_folder = append_to_file(folder, "x");
  EXPECT_EQ(on_folder.failed, AppendResult::Failed::open);
  EXPECT_EQ(on_folder.err_no, EISDIR);
  struct stat full;
  if (stat("/dev/full", &full) == 0) {
    AppendResult no_space = append_to_file("/dev/full", "x");
    EXPECT_EQ(no_space.failed, AppendResult::Failed::write);
    EXPECT_EQ(no_space.err_no, ENOSPC);
  }
  std::remove(folder.c_str());
}

TEST(FileAppend, LineFeedsStayWhereTextModeKeepsThem) {
  EXPECT_FALSE(text_mode_translates_line_ends());
  EXPECT_EQ(text_mode_bytes("a\nb\r\n\n"), "a\nb\r\n\n");
}
#endif

TEST(FileAppend, FindsAnEmbeddedNul) {
  EXPECT_FALSE(has_embedded_nul(NativePath()));
  NativePath clean(3, NativePath::value_type('a'));
  EXPECT_FALSE(has_embedded_nul(clean));
  NativePath cut = clean;
  cut[1] = NativePath::value_type(0);
  EXPECT_TRUE(has_embedded_nul(cut));
}

}  // namespace
}  // namespace sweep

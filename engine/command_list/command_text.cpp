// engine/command_list/command_text.cpp: case-insensitive tests on command and device text.
#include "engine/command_list/command_text.h"

namespace sweep {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool contains_lowered(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < needle.size() && ascii_lower(text[start + i]) == needle[i]) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

bool is_image_download(std::string_view command) {
  return contains_lowered(command, "archive download-sw");
}

bool is_transfer(std::string_view command) {
  return contains_lowered(command, "sftp://") || contains_lowered(command, "scp://");
}

}  // namespace sweep

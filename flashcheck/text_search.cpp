// flashcheck/text_search.cpp: Horspool search and line bounds.
#include "flashcheck/text_search.h"

#include <algorithm>
#include <cstring>

namespace flashcheck {

Finder::Finder(std::string_view needle) : needle_(needle) {
  // Needles are short markers; a shift is capped at 255, which only slows a longer needle.
  std::size_t m = needle_.size();
  std::uint8_t full = static_cast<std::uint8_t>(std::min<std::size_t>(m, 255));
  skip_.fill(full);
  for (std::size_t i = 0; i + 1 < m; ++i) {
    std::size_t shift = std::min<std::size_t>(m - 1 - i, 255);
    skip_[static_cast<unsigned char>(needle_[i])] = static_cast<std::uint8_t>(shift);
  }
}

std::size_t Finder::find(std::string_view text, std::size_t from) const {
  const std::size_t m = needle_.size();
  if (m == 0) return from <= text.size() ? from : kNotFound;
  if (from > text.size() || text.size() - from < m) return kNotFound;
  const char* data = text.data();
  const char last = needle_[m - 1];
  std::size_t pos = from;
  const std::size_t end = text.size() - m;
  while (pos <= end) {
    char c = data[pos + m - 1];
    if (c == last && std::memcmp(data + pos, needle_.data(), m - 1) == 0) return pos;
    pos += skip_[static_cast<unsigned char>(c)];
  }
  return kNotFound;
}

std::string_view line_around(std::string_view text, std::size_t pos) {
  std::size_t start = pos == 0 ? 0 : text.rfind('\n', pos - 1);
  start = start == kNotFound ? 0 : (pos == 0 ? 0 : start + 1);
  std::size_t end = next_line_start(text, pos);
  return text.substr(start, end - start);
}

std::size_t next_line_start(std::string_view text, std::size_t pos) {
  std::size_t nl = text.find('\n', pos);
  return nl == kNotFound ? text.size() : nl + 1;
}

std::string_view after_first(std::string_view line, char sep) {
  std::size_t at = line.find(sep);
  return at == kNotFound ? std::string_view() : line.substr(at + 1);
}

}  // namespace flashcheck

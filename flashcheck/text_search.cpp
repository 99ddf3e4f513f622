// flashcheck/text_search.cpp: substring search and line bounds.
#include "flashcheck/text_search.h"

#include <cstring>

#if defined(__GLIBC__) || defined(__APPLE__) || defined(__FreeBSD__)
#define FLASHCHECK_HAVE_MEMMEM 1
#endif

namespace flashcheck {

std::size_t Finder::find(std::string_view text, std::size_t from) const {
  if (from > text.size()) return kNotFound;
#ifdef FLASHCHECK_HAVE_MEMMEM
  // The C library's memmem is vectorised: several times faster than a plain search on log text,
  // where the markers are mostly absent or far apart.
  if (needle_.empty()) return from;
  const void* hit = memmem(text.data() + from, text.size() - from, needle_.data(), needle_.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNotFound;
#else
  return text.find(needle_, from);
#endif
}

std::string_view line_around(std::string_view text, std::size_t pos) {
  std::size_t start = pos == 0 ? kNotFound : text.rfind('\n', pos - 1);
  start = start == kNotFound ? 0 : start + 1;
  return text.substr(start, next_line_start(text, pos) - start);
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

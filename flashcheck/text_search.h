// flashcheck/text_search.h: substring search and line bounds on the decoded text of a log.
//
// A log's text has "\n" as its only line end (universal newlines), so "the first line that
// contains X" is the line around the first occurrence of X.
#pragma once

#include <string_view>

namespace flashcheck {

inline constexpr std::size_t kNotFound = std::string_view::npos;

/// A fixed marker to search for; the needle must outlive the finder.
class Finder {
 public:
  explicit constexpr Finder(std::string_view needle) : needle_(needle) {}
  /// Position of the first occurrence at or after `from`, or kNotFound.
  std::size_t find(std::string_view text, std::size_t from = 0) const;
  constexpr std::size_t size() const { return needle_.size(); }

 private:
  std::string_view needle_;
};

/// The line that holds position `pos`, with its final "\n" when it has one (a line of
/// readlines()).
std::string_view line_around(std::string_view text, std::size_t pos);
/// Position just past the line that holds `pos` (the start of the next line, or text.size()).
std::size_t next_line_start(std::string_view text, std::size_t pos);
/// Whether `line` contains `needle`.
inline bool contains(std::string_view line, std::string_view needle) {
  return line.find(needle) != std::string_view::npos;
}
/// str.split(sep, 1)[1] for a line that contains `sep`: everything after its first `sep`.
std::string_view after_first(std::string_view line, char sep);

}  // namespace flashcheck

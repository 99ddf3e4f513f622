// flashcheck/version_verdict.cpp: the table of safe version patterns.
#include "flashcheck/version_verdict.h"

#include <limits>
#include <vector>

#include "pyexact/numbers.h"

namespace flashcheck {
namespace {

/// No bound on d: python_int clamps, so every value lies above it.
constexpr long long kAnyD = std::numeric_limits<long long>::min();

/// One safe pattern after a == "17": b and c compared as text, d at least `min_d`.
struct SafeRow {
  std::string_view b;
  std::string_view c;
  long long min_d;
};

// Rows after the first (17.12 with c at most 3), tried in order; every row needs a == "17".
constexpr SafeRow kSafeRows[] = {
    {"12", "4", 213}, {"12", "5", 209},   {"12", "6", 201}, {"15", "3", 212},
    {"15", "4", 206}, {"15", "5", kAnyD}, {"18", "1", 203}, {"18", "2", 201},
};

/// str.split("."): every dot separates, empty pieces kept.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t dot = s.find('.'); dot != std::string_view::npos; dot = s.find('.', start)) {
    pieces.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
  pieces.push_back(s.substr(start));
  return pieces;
}

}  // namespace

std::optional<bool> version_is_buggy(std::string_view version, ImageSlot slot,
                                     const pyexact::text::UnicodeDb& db, long max_digits) {
  std::vector<std::string_view> pieces = split_dots(version);
  if (pieces.size() < 4) return std::nullopt;
  std::string_view a = pieces[0], b = pieces[1], c = pieces[2];
  auto c_i = pyexact::numbers::python_int(c, db, max_digits);
  if (!c_i) return std::nullopt;
  auto d_i = pyexact::numbers::python_int(pieces[3], db, max_digits);
  if (!d_i) return std::nullopt;
  if (a != "17") return true;
  if (b == "12" && *c_i <= 3) return false;
  for (const SafeRow& row : kSafeRows) {
    if (b == row.b && c == row.c && *d_i >= row.min_d) return false;
  }
  if (slot == ImageSlot::backup) return !(b == "9" && c == "7");
  auto b_i = pyexact::numbers::python_int(b, db, max_digits);
  if (!b_i) return std::nullopt;
  return *b_i > 9;
}

}  // namespace flashcheck

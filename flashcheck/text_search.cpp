// flashcheck/text_search.cpp: substring search and line bounds.
#include "flashcheck/text_search.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define FLASHCHECK_SEARCH_SSE2 1
#ifdef _MSC_VER
#include <intrin.h>
#endif
#endif

namespace flashcheck {
namespace {

#ifdef FLASHCHECK_SEARCH_SSE2
unsigned lowest_bit(unsigned mask) {
#ifdef _MSC_VER
  unsigned long index;
  _BitScanForward(&index, mask);
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(__builtin_ctz(mask));
#endif
}

/// Finds a needle of two bytes or more by testing 16 positions at once for its first and last
/// byte, then comparing the rest only where both match: markers are long and log text rarely
/// has both bytes at the right distance, so nearly every block is passed over in a few steps.
std::size_t find_wide(std::string_view text, std::size_t from, std::string_view needle) {
  const char* s = text.data();
  const std::size_t n = text.size(), m = needle.size();
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[m - 1]);
  auto candidates = [&](std::size_t at) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + m - 1));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
  };
  std::size_t i = from;
  for (; i + m - 1 + 32 <= n; i += 32) {
    unsigned mask = candidates(i) | (candidates(i + 16) << 16);
    while (mask != 0) {
      std::size_t at = i + lowest_bit(mask);
      if (std::memcmp(s + at + 1, needle.data() + 1, m - 2) == 0) return at;
      mask &= mask - 1;
    }
  }
  std::size_t rest = text.substr(i).find(needle);
  return rest == kNotFound ? kNotFound : i + rest;
}
#endif

}  // namespace

std::size_t Finder::find(std::string_view text, std::size_t from) const {
  if (from > text.size()) return kNotFound;
#ifdef FLASHCHECK_SEARCH_SSE2
  if (needle_.size() >= 2) return find_wide(text, from, needle_);
#endif
  return text.find(needle_, from);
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

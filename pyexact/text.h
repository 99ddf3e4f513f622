// pyexact/text.h: Python-exact text operations on UTF-8, for the pure C++ code of both modules.
//
// Each function gives the answer of the str method it names for every input, non-ASCII included:
// ASCII takes a fast path and other code points are looked up in the UnicodeDb that the glue
// fills from CPython's own Unicode database. Texts are UTF-8 as pyglue::utf8() produces them, so
// a lone surrogate arrives in its three-byte form and counts as one code point.
// Deliberate differences: none.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pyexact::text {

/// Properties of non-ASCII code points; every member is safe to call without the GIL.
struct UnicodeDb {
  bool (*is_space)(char32_t);    // str.isspace()
  bool (*is_alnum)(char32_t);    // str.isalnum()
  bool (*is_decimal)(char32_t);  // str.isdecimal(): the \d class of re on str
  int (*decimal_value)(char32_t);
};

/// The code point at `pos`, advancing `pos` past it. A byte that starts no sequence counts as
/// one code point of its own value, so malformed input never stalls a loop.
char32_t next_code_point(std::string_view s, std::size_t& pos);
/// Appends the UTF-8 form of `c` (surrogates included) to `out`.
void append_code_point(std::string& out, char32_t c);

/// str.isspace() of one character (CPython Objects/unicodectype.c, _PyUnicode_IsWhitespace).
inline bool is_space(char32_t c, const UnicodeDb& db) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
  return db.is_space(c);
}
/// A character of the \w class of re on str: alphanumeric or the underscore (Modules/_sre).
bool is_word(char32_t c, const UnicodeDb& db);
/// A character of the \d class of re on str (Unicode decimal digits).
bool is_decimal(char32_t c, const UnicodeDb& db);
/// A line boundary of str.splitlines() (Py_UNICODE_ISLINEBREAK).
inline bool is_line_break(char32_t c) {
  // The whole set of CPython's line boundaries (Tools/unicode/makeunicodedata.py: bidirectional
  // class B plus the separators of categories Zl and Zp, and the three ASCII separators).
  return (c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}
/// The code point at `pos` like next_code_point, with ASCII decoded inline: the loops of the
/// helpers below make no call for an ASCII character.
inline char32_t next_char(std::string_view s, std::size_t& pos) {
  unsigned char b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    ++pos;
    return b;
  }
  return next_code_point(s, pos);
}

/// str.strip() with no argument.
std::string_view strip(std::string_view s, const UnicodeDb& db);
/// str.split() with no argument: runs of whitespace separate, no empty pieces.
std::vector<std::string_view> split(std::string_view s, const UnicodeDb& db);
/// Calls `visit(token)` for each piece of str.split() without building a vector; stops early
/// when `visit` returns false.
template <typename Visit>
void for_each_token(std::string_view s, const UnicodeDb& db, Visit&& visit);
/// str.splitlines() without the line ends; "\r\n" is one boundary.
std::vector<std::string_view> splitlines(std::string_view s);
/// Calls `visit(line)` for each line of str.splitlines() without building a vector; stops early
/// when `visit` returns false.
template <typename Visit>
void for_each_line(std::string_view s, Visit&& visit);
/// Whether every character of s is `c` (true for the empty text, as set(s) <= {c} is).
bool consists_of(std::string_view s, char c);
/// len(s): the number of code points.
std::size_t code_point_count(std::string_view s);
/// s.ljust(width): blanks up to `width` code points; a longer text stays whole.
std::string ljust(std::string_view s, std::size_t width);
/// `needle in text.lower()` for an ASCII `needle` in lower case that holds no "k" and does not end
/// in "i". Of all non-ASCII characters, str.lower() maps only U+212A (to "k") and U+0130 (to "i"
/// plus U+0307) to ASCII, so for such a needle folding the ASCII letters of `text` alone gives
/// the runtime's answer.
bool contains_lowered(std::string_view text, std::string_view needle);

namespace detail {

constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;

inline std::uint64_t word_at(std::string_view s, std::size_t pos) {
  std::uint64_t word;
  std::memcpy(&word, s.data() + pos, 8);
  return word;
}

/// The first position from `pos` on whose byte is below `low` or non-ASCII, or from which fewer
/// than eight bytes remain; tests eight bytes at a time. A byte below `low` borrows into its high
/// bit and a non-ASCII byte has it set; a borrow only ever follows such a byte, so no word of
/// bytes in [low, 0x7F] is stopped at.
inline std::size_t skip_ascii_from(std::string_view s, std::size_t pos, unsigned char low) {
  while (pos + 8 <= s.size()) {
    std::uint64_t word = word_at(s, pos);
    if (((word - kOnes * low) | word) & kHighBits) break;
    pos += 8;
  }
  return pos;
}

/// The first position from `pos` on that does not begin eight blanks (0x20).
inline std::size_t skip_blanks(std::string_view s, std::size_t pos) {
  while (pos + 8 <= s.size() && word_at(s, pos) == kOnes * 0x20) pos += 8;
  return pos;
}

}  // namespace detail

template <typename Visit>
void for_each_token(std::string_view s, const UnicodeDb& db, Visit&& visit) {
  std::size_t pos = 0;
  while ((pos = detail::skip_blanks(s, pos)) < s.size()) {
    std::size_t start = pos;
    if (is_space(next_char(s, pos), db)) continue;
    std::size_t end = s.size();
    // Within a token, only a blank, an ASCII control character or a non-ASCII byte can end it.
    while ((pos = detail::skip_ascii_from(s, pos, 0x21)) < s.size()) {
      std::size_t here = pos;
      if (is_space(next_char(s, pos), db)) {
        end = here;
        break;
      }
    }
    if (!visit(s.substr(start, end - start)) || end == s.size()) return;
  }
}

template <typename Visit>
void for_each_line(std::string_view s, Visit&& visit) {
  std::size_t start = 0, pos = 0;
  // Only an ASCII control character or a non-ASCII byte can begin a line boundary.
  while ((pos = detail::skip_ascii_from(s, pos, 0x20)) < s.size()) {
    std::size_t here = pos;
    char32_t c = next_char(s, pos);
    if (!is_line_break(c)) continue;
    if (!visit(s.substr(start, here - start))) return;
    if (c == U'\r' && pos < s.size() && s[pos] == '\n') ++pos;
    start = pos;
  }
  if (start < s.size()) visit(s.substr(start));
}

}  // namespace pyexact::text

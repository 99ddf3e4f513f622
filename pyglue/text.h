// pyglue/text.h: Python-exact text operations on UTF-8, for the pure C++ code of both modules.
//
// Each function gives the answer of the str method it names for every input, non-ASCII included:
// ASCII takes a fast path and other code points are looked up in the UnicodeDb that the glue
// fills from CPython's own Unicode database. Texts are UTF-8 as pyglue::utf8() produces them, so
// a lone surrogate arrives in its three-byte form and counts as one code point.
// Deliberate differences: none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pyglue::text {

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
bool is_space(char32_t c, const UnicodeDb& db);
/// A character of the \w class of re on str: alphanumeric or the underscore (Modules/_sre).
bool is_word(char32_t c, const UnicodeDb& db);
/// A character of the \d class of re on str (Unicode decimal digits).
bool is_decimal(char32_t c, const UnicodeDb& db);
/// A line boundary of str.splitlines() (Py_UNICODE_ISLINEBREAK).
bool is_line_break(char32_t c);

/// str.strip() with no argument.
std::string_view strip(std::string_view s, const UnicodeDb& db);
/// str.split() with no argument: runs of whitespace separate, no empty pieces.
std::vector<std::string_view> split(std::string_view s, const UnicodeDb& db);
/// str.splitlines() without the line ends; "\r\n" is one boundary.
std::vector<std::string_view> splitlines(std::string_view s);
/// Calls `visit(line)` for each line of str.splitlines() without building a vector; stops early
/// when `visit` returns false.
template <typename Visit>
void for_each_line(std::string_view s, Visit&& visit);
/// Whether every character of s is `c` (true for the empty text, as set(s) <= {c} is).
bool consists_of(std::string_view s, char c);

template <typename Visit>
void for_each_line(std::string_view s, Visit&& visit) {
  std::size_t start = 0, pos = 0;
  while (pos < s.size()) {
    std::size_t here = pos;
    char32_t c = next_code_point(s, pos);
    if (!is_line_break(c)) continue;
    if (!visit(s.substr(start, here - start))) return;
    if (c == U'\r' && pos < s.size() && s[pos] == '\n') ++pos;
    start = pos;
  }
  if (start < s.size()) visit(s.substr(start));
}

}  // namespace pyglue::text

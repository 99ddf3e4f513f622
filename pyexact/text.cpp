// pyexact/text.cpp: Python-exact text operations on UTF-8.
#include "pyexact/text.h"

namespace pyexact::text {

char32_t next_code_point(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // A continuation byte (0x80 to 0xBF) gets length 1, and the next test returns it as it stands.
  std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (length == 1 || pos + length > s.size()) {
    ++pos;
    return b0;
  }
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E2
  // 80 A8, `c` goes from 2 to 0x80 to 0x2028.
  char32_t c = b0 & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the bytes after it are decoded afresh by the next call.
      ++pos;
      return b0;
    }
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  pos += length;
  return c;
}

void append_code_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Surrogates take this branch too: U+D800 becomes ED A0 80.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_word(char32_t c, const UnicodeDb& db) {
  if (c < 0x80) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  return db.is_alnum(c);
}

bool is_decimal(char32_t c, const UnicodeDb& db) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return db.is_decimal(c);
}

std::string_view strip(std::string_view s, const UnicodeDb& db) {
  // `begin` equal to s.size() means that no non-space character has been seen yet; a real start is
  // always below it.
  std::size_t begin = s.size(), end = 0, pos = 0;
  while (pos < s.size()) {
    std::size_t here = pos;
    if (is_space(next_char(s, pos), db)) continue;
    if (begin == s.size()) begin = here;
    // Moves past each non-space character, so inner blanks stay and trailing ones fall outside: "
    // a b " ends with begin 1 and end 4.
    end = pos;
  }
  return begin == s.size() ? std::string_view() : s.substr(begin, end - begin);
}

// The pieces are views into `s`, so its bytes must outlive the vector.
std::vector<std::string_view> split(std::string_view s, const UnicodeDb& db) {
  std::vector<std::string_view> pieces;
  for_each_token(s, db, [&](std::string_view piece) {
    pieces.push_back(piece);
    return true;
  });
  return pieces;
}

std::vector<std::string_view> splitlines(std::string_view s) {
  std::vector<std::string_view> lines;
  for_each_line(s, [&](std::string_view line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

bool consists_of(std::string_view s, char c) {
  for (char x : s) {
    if (x != c) return false;
  }
  return true;
}

std::size_t code_point_count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < s.size(); ++count) next_code_point(s, pos);
  return count;
}

std::string ljust(std::string_view s, std::size_t width) {
  std::string field(s);
  std::size_t length = code_point_count(s);
  // The test also guards the unsigned subtraction, which would wrap for a text longer than
  // `width`.
  if (length < width) field.append(width - length, ' ');
  return field;
}

bool contains_lowered(std::string_view text, std::string_view needle) {
  auto ascii_lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (needle.empty()) return true;
  // The sum stands on the left because text.size() - needle.size() would wrap for a needle longer
  // than the text.
  for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < needle.size() && ascii_lower(text[start + i]) == needle[i]) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

}  // namespace pyexact::text

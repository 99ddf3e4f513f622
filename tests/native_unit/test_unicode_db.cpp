// tests/native_unit/test_unicode_db.cpp: a small table of Unicode properties for the native tests.
#include "tests/native_unit/test_unicode_db.h"

namespace airtrace_tests {
namespace {

/// The first code point of the decimal digit block `c` belongs to, or 0 for none.
char32_t zero_of(char32_t c) {
  for (char32_t zero : {U'\u0660', U'\u06F0', U'\u0966', U'\uFF10'}) {
    if (c >= zero && c <= zero + 9) return zero;
  }
  return 0;
}

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_decimal(char32_t c) { return zero_of(c) != 0; }

int decimal_value(char32_t c) {
  char32_t zero = zero_of(c);
  return zero ? static_cast<int>(c - zero) : -1;
}

bool is_letter(char32_t c) {
  return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool is_alnum(char32_t c) { return is_decimal(c) || is_letter(c); }

}  // namespace

const pyexact::text::UnicodeDb& unicode_db() {
  static const pyexact::text::UnicodeDb db{is_space, is_alnum, is_decimal, decimal_value};
  return db;
}

}  // namespace airtrace_tests

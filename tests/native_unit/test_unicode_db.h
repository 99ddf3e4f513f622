// tests/native_unit/test_unicode_db.h: the Unicode properties the native tests give the pure
// rules in place of the interpreter's database.
#pragma once

#include "pyexact/text.h"

namespace airtrace_tests {

/// CPython's whitespace in full; the decimal digits of a few scripts (Arabic-Indic, Extended
/// Arabic-Indic, Devanagari, fullwidth); and as letters the Latin ones up to U+024F. Enough for
/// the texts of these tests; the helpers' agreement with the whole database is tested against
/// the interpreter itself (tests/pyglue/test_text.py).
const pyexact::text::UnicodeDb& unicode_db();

}  // namespace airtrace_tests

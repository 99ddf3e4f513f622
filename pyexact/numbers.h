// pyexact/numbers.h: the runtime's int() and float() of a str, for the pure C++ code.
//
// Both first turn the text as CPython does (Objects/unicodeobject.c,
// _PyUnicode_TransformDecimalAndSpaceToASCII): Unicode decimal digits count as their ASCII digit
// and Unicode white space as a blank, while any other non-ASCII character makes the text invalid.
// Deliberate differences: python_int clamps its value (see there).
#pragma once

#include <optional>
#include <string_view>

#include "pyexact/text.h"

namespace pyexact::numbers {

/// int(text) with the default base 10 (Objects/longobject.c, PyLong_FromString, CPython 3.11):
/// blanks around, an optional sign, digits with single underscores between them. Empty when
/// int() raises ValueError, including a text of more than `max_digits` digits
/// (sys.get_int_max_str_digits(); 0 means no limit). Values beyond +-10^18 are clamped to it,
/// which keeps every comparison with a smaller bound exact.
std::optional<long long> python_int(std::string_view text, const text::UnicodeDb& db,
                                    long max_digits);

/// float(text) (Objects/floatobject.c, PyFloat_FromString, CPython 3.11): blanks around,
/// underscores between digits, a decimal number with optional exponent, or inf, infinity or nan
/// in any case with an optional sign; correctly rounded, overflow gives an infinity. Empty when
/// float() raises ValueError.
std::optional<double> python_float(std::string_view text, const text::UnicodeDb& db);

}  // namespace pyexact::numbers

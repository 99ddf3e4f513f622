// pyglue/text_bind.h: text at the boundary: a str as the UTF-8 that the pure helpers of pyexact/
// work on and back, and the interpreter's Unicode database behind their UnicodeDb.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "pyexact/text.h"

namespace pyglue {

namespace py = pybind11;

/// The UTF-8 text of an exact str argument; lone surrogates pass through as their three-byte
/// form ("surrogatepass"), so every str round-trips.
std::string utf8(py::handle str);
/// A str from text produced by utf8() or by the pure helpers.
py::str from_utf8(const std::string& text);

/// The database of the interpreter this module is loaded into; immutable, usable without the GIL.
const pyexact::text::UnicodeDb& python_unicode_db();

}  // namespace pyglue

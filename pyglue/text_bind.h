// pyglue/text_bind.h: text at the boundary: a str as the UTF-8 that the pure helpers of pyexact/
// work on and back, and the interpreter's Unicode database behind their UnicodeDb.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "pyexact/text.h"

namespace pyglue {

namespace py = pybind11;

/// The UTF-8 text of an exact str argument; lone surrogates pass through as their three-byte
/// form ("surrogatepass"), so every str round-trips.
std::string utf8(py::handle str);
/// A str from text produced by utf8() or by the pure helpers.
py::str from_utf8(std::string_view text);

/// The UTF-8 of an exact str argument, viewed where the str object keeps its UTF-8 already (it
/// keeps it as long as it lives, so the view lasts while the argument does); only a str with lone
/// surrogates is converted, into a copy of its own. For texts that run to megabytes.
class Utf8View {
 public:
  explicit Utf8View(py::handle str);
  operator std::string_view() const { return view_; }
  std::size_t size() const { return view_.size(); }

 private:
  std::string copy_;
  std::string_view view_;
};

/// The database of the interpreter this module is loaded into; immutable, usable without the GIL.
const pyexact::text::UnicodeDb& python_unicode_db();

}  // namespace pyglue

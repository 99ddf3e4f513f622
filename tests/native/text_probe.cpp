// tests/native/text_probe.cpp: exposes the pure text helpers to the tests.
#include <pybind11/stl.h>

#include "pyexact/text.h"
#include "pyglue/text_bind.h"
#include "tests/native/probes_bind.h"

namespace probes {
namespace {

namespace py = pybind11;
namespace text = pyexact::text;
using pyglue::from_utf8;
using pyglue::utf8;

// Copies each view into a Python str before returning. Callers pass views into a temporary string,
// which lives until the end of the statement that holds the call.
py::list to_list(const std::vector<std::string_view>& pieces) {
  py::list out;
  for (std::string_view p : pieces) out.append(from_utf8(p));
  return out;
}

/// One byte per character of `s`: 1 where `predicate` holds. Walks the UTF-8 form, so the
/// decoding of every code point is tested along with the predicate.
template <typename Predicate>
py::bytes mask(py::str s, Predicate predicate) {
  // The byte length is an upper limit for the mask: "aé" takes three bytes in UTF-8 but gives a
  // mask of two.
  std::string t = utf8(s);
  std::string out;
  out.reserve(t.size());
  // There is no increment here because next_code_point moves `pos` past the character it reads;
  // the loop relies on it advancing each time.
  for (std::size_t pos = 0; pos < t.size();)
    out += static_cast<char>(predicate(text::next_code_point(t, pos)));
  return py::bytes(out);
}

}  // namespace

void bind_text_probe(py::module_& m) {
  const text::UnicodeDb& db = pyglue::python_unicode_db();
  m.def("strip", [&db](py::str s) { return from_utf8(text::strip(utf8(s), db)); });
  m.def("split", [&db](py::str s) { return to_list(text::split(utf8(s), db)); });
  m.def("splitlines", [](py::str s) { return to_list(text::splitlines(utf8(s))); });
  m.def("first_lines", [](py::str s, std::size_t count) {
    std::string t = utf8(s);
    py::list lines;
    text::for_each_line(t, [&](std::string_view line) {
      lines.append(from_utf8(line));
      // The size is tested after the append, so with `count` 2 the answer is true after the first
      // line and false after the second. A `count` of 0 still takes the first line.
      return py::len(lines) < count;
    });
    return lines;
  });
  m.def("word_mask",
        [&db](py::str s) { return mask(s, [&db](char32_t c) { return text::is_word(c, db); }); });
  m.def("decimal_mask", [&db](py::str s) {
    return mask(s, [&db](char32_t c) { return text::is_decimal(c, db); });
  });
  m.def("space_mask",
        [&db](py::str s) { return mask(s, [&db](char32_t c) { return text::is_space(c, db); }); });
  // Needs no database, so the function itself serves as the predicate.
  m.def("line_break_mask", [](py::str s) { return mask(s, text::is_line_break); });
  // Takes bytes instead of str, so a test can also feed sequences that are not valid UTF-8.
  m.def("code_points", [](py::bytes raw) {
    std::string t = raw;
    std::vector<std::uint32_t> out;
    for (std::size_t pos = 0; pos < t.size();) out.push_back(text::next_code_point(t, pos));
    return out;
  });
  // Returns bytes, because the encoding of an arbitrary number, such as the surrogate 0xD800, need
  // not decode as a str.
  m.def("encode", [](std::uint32_t c) {
    std::string out;
    text::append_code_point(out, static_cast<char32_t>(c));
    return py::bytes(out);
  });
  // For a char parameter pybind11 accepts a str of exactly one character and refuses an empty or
  // longer one.
  m.def("consists_of", [](py::str s, char c) { return text::consists_of(utf8(s), c); });
  m.def("ljust",
        [](py::str s, std::size_t width) { return from_utf8(text::ljust(utf8(s), width)); });
  m.def("contains_lowered",
        [](py::str s, py::str needle) { return text::contains_lowered(utf8(s), utf8(needle)); });
  // With no helper between the two conversions, a difference can come just from the pair itself.
  m.def("roundtrip", [](py::str s) { return from_utf8(utf8(s)); });
}

}  // namespace probes

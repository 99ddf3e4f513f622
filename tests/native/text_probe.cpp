// tests/native/text_probe.cpp: exposes the pure text helpers to the tests (never shipped).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "pyglue/function.h"
#include "pyglue/text.h"
#include "pyglue/unicode_db.h"

namespace py = pybind11;
using namespace pyglue;

namespace {

py::list to_list(const std::vector<std::string_view>& pieces) {
  py::list out;
  for (std::string_view p : pieces) out.append(from_utf8(std::string(p)));
  return out;
}

}  // namespace

PYBIND11_MODULE(_airtrace_probe, m, py::mod_gil_not_used()) {
  const auto& db = python_unicode_db();
  m.def("strip", [&db](py::str s) { return from_utf8(std::string(text::strip(utf8(s), db))); });
  m.def("split", [&db](py::str s) { return to_list(text::split(utf8(s), db)); });
  m.def("splitlines", [](py::str s) { return to_list(text::splitlines(utf8(s))); });
  m.def("is_word", [&db](py::str s) {
    std::string t = utf8(s);
    std::size_t pos = 0;
    return text::is_word(text::next_code_point(t, pos), db);
  });
  m.def("is_decimal", [&db](py::str s) {
    std::string t = utf8(s);
    std::size_t pos = 0;
    return text::is_decimal(text::next_code_point(t, pos), db);
  });
  m.def("roundtrip", [](py::str s) { return from_utf8(utf8(s)); });
}

// pyglue/text_bind.cpp: str to UTF-8 and back, and CPython's character properties behind the
// pure UnicodeDb interface.
#include "pyglue/text_bind.h"

#include "pyexact/open_settings.h"

namespace pyglue {

std::string utf8(py::handle str) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(str.ptr(), &size)) {
    return std::string(data, static_cast<std::size_t>(size));
  }
  PyErr_Clear();  // a lone surrogate: keep it in its three-byte form
  PyObject* bytes = PyUnicode_AsEncodedString(str.ptr(), pyexact::kUtf8, pyexact::kSurrogatePass);
  if (!bytes) throw py::error_already_set();
  std::string text(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
  Py_DECREF(bytes);
  return text;
}

Utf8View::Utf8View(py::handle str) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(str.ptr(), &size)) {
    view_ = std::string_view(data, static_cast<std::size_t>(size));
    return;
  }
  PyErr_Clear();
  copy_ = utf8(str);
  view_ = copy_;
}

py::str from_utf8(std::string_view text) {
  PyObject* obj = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                       pyexact::kSurrogatePass);
  if (!obj) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(obj);
}

const pyexact::text::UnicodeDb& python_unicode_db() {
  // Plain table lookups in the interpreter's Unicode database: no state, no GIL needed.
  static const pyexact::text::UnicodeDb db{
      [](char32_t c) -> bool { return Py_UNICODE_ISSPACE(static_cast<Py_UCS4>(c)); },
      [](char32_t c) -> bool { return Py_UNICODE_ISALNUM(static_cast<Py_UCS4>(c)); },
      [](char32_t c) -> bool { return Py_UNICODE_ISDECIMAL(static_cast<Py_UCS4>(c)); },
      [](char32_t c) -> int { return Py_UNICODE_TODECIMAL(static_cast<Py_UCS4>(c)); },
  };
  return db;
}

}  // namespace pyglue

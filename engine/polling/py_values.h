// engine/polling/py_values.h: small Python-faithful steps that the polling glue repeats: the
// text form of a value, truth tests, tuple unpacking, and the runtime's built-ins.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "pyglue/function.h"

namespace sweep {

namespace py = pybind11;

/// The UTF-8 text of str(value), as an f-string inserts it.
inline std::string text_form(py::handle value) { return pyglue::utf8(py::str(value)); }

/// The truth test of `if value:`.
inline bool truthy(py::handle value) {
  int result = PyObject_IsTrue(value.ptr());
  if (result < 0) throw py::error_already_set();
  return result != 0;
}

/// A name of the runtime's builtins module (print, int, format ...).
inline py::object builtin(const char* name) { return py::module_::import("builtins").attr(name); }

/// `a, b, ... = value` for `count` names, with the runtime's errors for a value that is not
/// iterable or holds another number of items.
inline std::vector<py::object> unpack(py::handle value, std::size_t count) {
  PyObject* iterator = PyObject_GetIter(value.ptr());
  if (!iterator) {
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      PyErr_Clear();
      PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %s object",
                   Py_TYPE(value.ptr())->tp_name);
    }
    throw py::error_already_set();
  }
  py::object it = py::reinterpret_steal<py::object>(iterator);
  std::vector<py::object> items;
  while (PyObject* item = PyIter_Next(it.ptr())) {
    items.push_back(py::reinterpret_steal<py::object>(item));
    if (items.size() > count) {
      PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zu)", count);
      throw py::error_already_set();
    }
  }
  if (PyErr_Occurred()) throw py::error_already_set();
  if (items.size() < count) {
    PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zu)", count,
                 items.size());
    throw py::error_already_set();
  }
  return items;
}

/// Python's str value of an exact or derived str, as UTF-8; TypeError for anything else,
/// worded as the runtime words an operation that needs text (`what`).
inline std::string require_text(py::handle value, const char* what) {
  if (!PyUnicode_Check(value.ptr())) {
    PyErr_Format(PyExc_TypeError, "%s must be str, not %s", what, Py_TYPE(value.ptr())->tp_name);
    throw py::error_already_set();
  }
  return pyglue::utf8(value);
}

}  // namespace sweep

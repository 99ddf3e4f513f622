// pyglue/values_bind.cpp: the `in` test, tuple unpacking, text and int arguments and the `with`
// statement.
#include "pyglue/values_bind.h"

#include "pyglue/errors_bind.h"

namespace pyglue {

// Collects items until one more than `count` has arrived, so an endless iterator is given up after
// count + 1 steps: with `count` 2, the third item makes the size 3 and raises. A vector that is
// returned holds exactly `count` owned references.
std::vector<py::object> unpack(py::handle value, std::size_t count) {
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
  // PyIter_Next gives null both at the end and on an error, and the pending error tells them
  // apart. Testing it before the size keeps a failing iterator from being reported as too short.
  if (PyErr_Occurred()) throw py::error_already_set();
  if (items.size() < count) {
    PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zu)", count,
                 items.size());
    throw py::error_already_set();
  }
  return items;
}

bool contains(py::handle container, py::handle item) {
  int found = PySequence_Contains(container.ptr(), item.ptr());
  if (found < 0) throw py::error_already_set();
  return found == 1;
}

std::string require_text(py::handle value, const char* what) {
  if (!PyUnicode_Check(value.ptr())) {
    PyErr_Format(PyExc_TypeError, "%s must be str, not %s", what, Py_TYPE(value.ptr())->tp_name);
    throw py::error_already_set();
  }
  return utf8(value);
}

std::string require_text(py::handle value, std::string (*message)(std::string_view type_name)) {
  if (!PyUnicode_Check(value.ptr())) {
    raise(PyExc_TypeError, from_utf8(message(Py_TYPE(value.ptr())->tp_name)));
  }
  return utf8(value);
}

std::optional<std::string> text_if_str(py::handle value) {
  if (!PyUnicode_Check(value.ptr())) return std::nullopt;
  return utf8(value);
}

std::int64_t int64_value(py::handle number, int& overflow) {
  long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  // -1 is also a valid value, so the pending error decides. Beyond 64 bits the call returns -1
  // with no error set, and the caller learns of it from `overflow`.
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  return value;
}

std::optional<std::int64_t> int64_in_range(py::handle number) {
  int overflow = 0;
  std::int64_t value = int64_value(number, overflow);
  return overflow ? std::nullopt : std::optional(value);
}

void with_block(const py::object& manager, const std::function<void(const py::object&)>& body) {
  // Stands before the try block: when __enter__ fails, __exit__ is not called.
  py::object value = manager.attr("__enter__")();
  try {
    body(value);
  } catch (...) {
    set_error_from_cpp();
    py::error_already_set error;  // takes the error just set
    py::object trace = error.trace() ? error.trace() : py::none();
    if (!truthy(manager.attr("__exit__")(error.type(), error.value(), trace))) throw error;
    return;
  }
  // Outside the try block, so an error raised here is not handed to __exit__ a second time.
  manager.attr("__exit__")(py::none(), py::none(), py::none());
}

}  // namespace pyglue

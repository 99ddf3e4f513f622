// pyglue/values_bind.h: small Python-faithful steps on values that the glue of both modules
// repeats: the text form, the truth test, the `in` test, tuple unpacking, text arguments, the line
// between ordinary errors and the rest, and the `with` statement.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pyglue/text_bind.h"

namespace pyglue {

namespace py = pybind11;

/// The UTF-8 text of str(value), as an f-string inserts it.
inline std::string text_form(py::handle value) { return utf8(py::str(value)); }

/// The truth test of `if value:`.
inline bool truthy(py::handle value) {
  int result = PyObject_IsTrue(value.ptr());
  if (result < 0) throw py::error_already_set();
  return result != 0;
}

/// A str, or None for an empty optional.
inline py::object optional_str(const std::optional<std::string>& s) {
  return s ? py::object(from_utf8(*s)) : py::object(py::none());
}

/// True or False, or None for an empty optional.
inline py::object optional_bool(std::optional<bool> flag) {
  return flag ? py::object(py::bool_(*flag)) : py::object(py::none());
}

/// `a, b, ... = value` for `count` names, with the runtime's errors for a value that is not
/// iterable or holds another number of items.
std::vector<py::object> unpack(py::handle value, std::size_t count);

/// Python's str value of an exact or derived str, as UTF-8; TypeError for anything else,
/// worded as the runtime words an operation that needs text (`what`).
std::string require_text(py::handle value, const char* what);
/// The same for an operation whose TypeError the caller words from the value's type name.
std::string require_text(py::handle value, std::string (*message)(std::string_view type_name));

/// The text of `value` when it is a str (a subclass included); empty otherwise.
std::optional<std::string> text_if_str(py::handle value);

/// The value of a Python int within the 64-bit range, or the sign of its overflow beyond it in
/// `overflow`; the runtime's TypeError for a value that is no int.
std::int64_t int64_value(py::handle number, int& overflow);
/// The value of a Python int within the 64-bit range; empty beyond it.
std::optional<std::int64_t> int64_in_range(py::handle number);

/// Python's `item in container`, with the runtime's error for a container that cannot hold it
/// (a model that is not text, a key whose lower() gives no str).
bool contains(py::handle container, py::handle item);

/// Whether a raised Python error is an ordinary one (a subclass of Exception); the others
/// (KeyboardInterrupt, SystemExit) always pass through the engine's checks and guards.
inline bool is_ordinary(const py::error_already_set& e) { return e.matches(PyExc_Exception); }

/// Runs `step`, ignoring an ordinary error; any other error propagates.
template <typename Step>
void ignoring_ordinary_errors(Step&& step) {
  try {
    step();
  } catch (py::error_already_set& e) {
    if (!is_ordinary(e)) throw;
  }
}

/// What `read()` returns, or `fallback` when it fails with an ordinary error: a Python Exception
/// or an error of the pure code (a file that cannot be read, a malformed value).
template <typename Read>
py::object or_on_ordinary_error(py::object fallback, Read&& read) {
  try {
    return read();
  } catch (const py::error_already_set& e) {
    if (!is_ordinary(e)) throw;
  } catch (const std::exception&) {
  }
  return fallback;
}

/// `with manager as value: body(value)`: __enter__, the body, then __exit__ with the error that
/// ended the body (a C++ error as the Python error it stands for), which __exit__ may suppress by
/// returning true, or with three Nones. An error of __exit__ itself propagates, as it does in
/// Python; for a file, that is the error of its close() (a full disk shows there).
void with_block(const py::object& manager, const std::function<void(const py::object&)>& body);

}  // namespace pyglue

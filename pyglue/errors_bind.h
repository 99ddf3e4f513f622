// pyglue/errors_bind.h: how the glue raises a Python error, and the one boundary where a C++ error
// becomes the Python error it stands for.
#pragma once

#include <pybind11/pybind11.h>

#include "pyexact/errors.h"

namespace pyglue {

namespace py = pybind11;

/// Raises `type` (PyExc_ValueError, ...) with `message` as its str.
[[noreturn]] void raise(PyObject* type, const py::str& message);

/// Raises `type` with `message` from `cause`, as `raise type(message) from cause` does: the
/// cause and the context are both the error being handled.
[[noreturn]] void raise_from(PyObject* type, const py::str& message,
                             const py::error_already_set& cause);

/// Sets the Python error for the C++ exception being handled: a Python error as it was raised,
/// pybind11's and pyexact's typed errors as the Python exception of their name, bad_alloc as
/// MemoryError and any other std::exception as `other` with its what(). Call only in a catch.
void set_error_from_cpp(PyObject* other = PyExc_RuntimeError);

}  // namespace pyglue

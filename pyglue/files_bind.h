// pyglue/files_bind.h: files opened through the runtime's open(), with the arguments of one of
// pyexact's open settings.
#pragma once

#include <pybind11/pybind11.h>

#include "pyexact/open_settings.h"

namespace pyglue {

namespace py = pybind11;

/// `open(file, how.mode, encoding=how.encoding, errors=how.errors)`, each keyword passed only
/// when the settings name it; `open` is the caller's open (the builtin or a module's own).
py::object open_file(py::handle open, py::handle file, const pyexact::OpenSettings& how);

/// The same through the builtin open().
py::object open_file(py::handle file, const pyexact::OpenSettings& how);

}  // namespace pyglue

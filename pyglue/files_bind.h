// pyglue/files_bind.h: files opened through the runtime's open(), with the arguments of one of
// pyexact's open specs.
#pragma once

#include <pybind11/pybind11.h>

#include "pyexact/open_specs.h"

namespace pyglue {

namespace py = pybind11;

/// `open(file, spec.mode, encoding=spec.encoding, errors=spec.errors)`, each keyword passed only
/// when the spec names it; `open` is the caller's open (the builtin or a module's own).
py::object open_file(py::handle open, py::handle file, const pyexact::OpenSpec& spec);

/// The same through the builtin open().
py::object open_file(py::handle file, const pyexact::OpenSpec& spec);

}  // namespace pyglue

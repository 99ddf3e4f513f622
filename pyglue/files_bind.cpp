// pyglue/files_bind.cpp: files opened through the runtime's open().
#include "pyglue/files_bind.h"

#include "pyglue/module_context_bind.h"

namespace pyglue {

py::object open_file(py::handle open, py::handle file, const pyexact::OpenSpec& spec) {
  py::dict keywords;
  if (spec.encoding) keywords["encoding"] = spec.encoding;
  if (spec.errors) keywords["errors"] = spec.errors;
  return open(file, spec.mode, **keywords);
}

py::object open_file(py::handle file, const pyexact::OpenSpec& spec) {
  return open_file(builtin("open"), file, spec);
}

}  // namespace pyglue

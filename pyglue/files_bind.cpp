// pyglue/files_bind.cpp: files opened through the runtime's open().
#include "pyglue/files_bind.h"

#include "pyglue/module_context_bind.h"

namespace pyglue {

py::object open_file(py::handle open, py::handle file, const pyexact::OpenSettings& how) {
  py::dict keywords;
  // An unset encoding leaves the keyword out, so open() applies its own default.
  if (how.encoding) keywords["encoding"] = how.encoding;
  if (how.errors) keywords["errors"] = how.errors;
  return open(file, how.mode, **keywords);
}

py::object open_file(py::handle file, const pyexact::OpenSettings& how) {
  // The builtin is looked up on each call, so a replaced builtins.open takes effect.
  return open_file(builtin("open"), file, how);
}

}  // namespace pyglue

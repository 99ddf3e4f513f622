// flashcheck/module_context.h: what the BootAudit binding files share: the module, the callable
// type, the run-time lookup of module-level names and the conversion of path arguments.
//
// The module dictionary is the source of truth: the host and the tests may replace os or
// datetime on the module, so code looks each name up when it runs, as Python resolves a global.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "flashcheck/log_file.h"
#include "pyglue/function.h"

namespace flashcheck {

namespace py = pybind11;

inline constexpr const char* kModuleName = "BootAudit";

struct ModuleContext {
  py::module_ module;
  py::dict globals;
  py::object function_type;

  /// A module-level function, bound in the module namespace under its name.
  void def(pyglue::Def def) const;
  /// Binds a module attribute.
  void bind(const char* name, py::handle value) const;
};

/// The current value of a module-level name, else of the builtin of that name (print, open);
/// NameError when neither exists.
py::object global(const py::dict& globals, const char* name);
/// The current value of a module-level name, or a null object when the module does not bind it.
py::object module_name_or_null(const py::dict& globals, const char* name);

/// A path argument (an exact str) as the reader opens it and as an error shows it.
struct LogPath {
  NativePath native;
  std::string shown;
};
LogPath log_path(py::handle path);

/// sys.get_int_max_str_digits(), the digit limit of int() on text (0: none).
long int_max_str_digits();

}  // namespace flashcheck

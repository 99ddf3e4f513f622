// engine/frame/module_context.h: what each binding file of SweepCore receives at start-up, and the
// run-time lookup of module-level names.
//
// The module dictionary is the source of truth: the host and the tests replace names such as
// ConnectHandler, time, ssh_port_open or DATA_ROOT on the module, so code never caches them and
// looks each one up when it runs, as Python resolves a global.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "pyglue/function.h"

namespace sweep {

namespace py = pybind11;

inline constexpr const char* kModuleName = "SweepCore";

struct ModuleContext {
  py::module_ module;
  py::dict globals;
  py::object function_type;

  /// A module-level function, bound in the module namespace under its name.
  py::object def(pyglue::Def def) const;
  /// A method of class `owner` (qualname "owner.name"); the caller puts it in the class namespace.
  py::object method(const char* owner, pyglue::Def def) const;
  /// Binds a module attribute.
  void bind(const char* name, py::handle value) const;
};

/// The current value of a module-level name; NameError when the name is not bound.
py::object global(const py::dict& globals, const char* name);

/// Creates a class as a `class` statement would: `type(name, bases, namespace)` with __module__
/// and __qualname__ set.
py::object make_class(const char* name, py::tuple bases, py::dict namespace_);

}  // namespace sweep

// pyglue/module_context_bind.h: what each binding file of a module receives at start-up, and the
// run-time lookup of module-level names.
//
// The module dictionary is the source of truth: the host and the tests replace names such as
// ConnectHandler, time, os or DATA_ROOT on the module, so code never caches them and looks each
// one up when it runs, as Python resolves a global. Whether a name missing from the module falls
// back to the builtins, as a Python global does, is the caller's explicit choice.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>

#include "pyglue/function_bind.h"

namespace pyglue {

namespace py = pybind11;

struct ModuleContext {
  py::module_ module;
  py::dict globals;
  py::object function_type;  // made by make_function_type
  const char* module_name;   // the __module__ of the functions and classes it makes

  /// A module-level function, bound in the module namespace under its name.
  py::object def(Def def) const;
  /// A method of class `owner` (qualname "owner.name"); the caller puts it in the class namespace.
  py::object method(const char* owner, Def def) const;
  /// A method of class `owner`, put in the class namespace `ns` under its name.
  void add_method(py::dict& ns, const char* owner, Def def) const;
  /// The body of a function that looks module-level names up as it runs: `body(globals, args)`.
  Body with_globals(py::object (*body)(const py::dict& globals, Args& args)) const;
  /// Binds a module attribute.
  void bind(const char* name, py::handle value) const;
  /// `import name`: binds the runtime module under its name and returns it.
  py::object import(const char* name) const;
  /// `from source import a, b, ...`: binds each name.
  void import_from(const char* source, std::initializer_list<const char*> names) const;
  /// A class of this module (make_class below).
  py::object make_class(const char* name, py::tuple bases, py::dict namespace_) const;
};

/// Creates a class of module `module_name` as a `class` statement would:
/// `type(name, bases, namespace)` with __module__ and __qualname__ set.
py::object make_class(const char* module_name, const char* name, py::tuple bases,
                      py::dict namespace_);

/// The current value of a module-level name; NameError when the module does not bind it.
py::object global(const py::dict& globals, const char* name);
/// The current value of a module-level name, else of the builtin of that name (print, open), as
/// Python resolves a global; NameError when neither exists.
py::object global_or_builtin(const py::dict& globals, const char* name);
/// The current value of a module-level name, or a null object when the module does not bind it.
py::object global_or_null(const py::dict& globals, const char* name);
/// A name of the runtime's builtins module (print, int, format ...).
py::object builtin(const char* name);

}  // namespace pyglue

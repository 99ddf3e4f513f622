// pyglue/module_def_bind.h: the definition of an extension module whose start-up runs in the
// exec slot of a plain PyModuleDef (multi-phase initialisation, public C API only).
//
// Start-up runs once per module object, and an import that fails ends with the failing step's
// own error (netmiko's ImportError, the OSError of a folder that cannot be created), not with a
// general "initialization failed".
#pragma once

#include <pybind11/pybind11.h>

namespace pyglue {

namespace py = pybind11;

using StartUp = void (*)(py::module_& module);

/// The exec step: runs `start_up` unless this module object has run it already; 0, or -1 with
/// the step's error set.
int run_start_up(PyObject* module, StartUp start_up) noexcept;

template <StartUp Step>
int exec_start_up(PyObject* module) {
  return run_start_up(module, Step);
}

/// One extension module's definition; keep it in a static variable of its PyInit function.
class ModuleDef {
 public:
  /// `name` and `exec` (exec_start_up<...>) must have static storage.
  ModuleDef(const char* name, int (*exec)(PyObject*));
  ModuleDef(const ModuleDef&) = delete;
  ModuleDef& operator=(const ModuleDef&) = delete;

  /// What the PyInit function returns: the definition, for the runtime to create and execute.
  PyObject* init() { return PyModuleDef_Init(&def_); }

 private:
  PyModuleDef_Slot slots_[4];
  PyModuleDef def_;
};

}  // namespace pyglue

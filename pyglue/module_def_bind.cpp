// pyglue/module_def_bind.cpp: the exec slot and the module definition.
#include "pyglue/module_def_bind.h"

#include "pyglue/errors_bind.h"

namespace pyglue {
namespace {

/// Each module object's own state: whether its start-up has run. importlib.reload() executes a
/// module again only when it has no state, so with one a reload leaves the module as it is.
struct ModuleState {
  bool started;
};

}  // namespace

int run_start_up(PyObject* module, StartUp start_up) noexcept {
  auto* state = static_cast<ModuleState*>(PyModule_GetState(module));
  if (!state) return -1;
  if (state->started) return 0;
  try {
    auto m = py::reinterpret_borrow<py::module_>(module);
    start_up(m);
    state->started = true;
    return 0;
  } catch (...) {
    set_error_from_cpp(PyExc_ImportError);
  }
  return -1;
}

ModuleDef::ModuleDef(const char* name, int (*exec)(PyObject*))
    : slots_{
          {Py_mod_exec, reinterpret_cast<void*>(exec)},
#ifdef Py_mod_multiple_interpreters
          // One interpreter per process: the modules keep pybind11's state, which is not shared
          // between interpreters.
          {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
#endif
#ifdef Py_mod_gil
          // No C++ global mutable state: safe without the GIL on free-threaded builds.
          {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
          {0, nullptr},
      },
      def_{PyModuleDef_HEAD_INIT, name, nullptr, sizeof(ModuleState), nullptr, slots_, nullptr,
           nullptr, nullptr} {
}

}  // namespace pyglue

// engine/frame/module_context_bind.cpp: binding helpers shared by the SweepCore binding files.
#include "engine/frame/module_context.h"

namespace sweep {

py::object ModuleContext::def(pyglue::Def def) const {
  // Copied before `def` is moved from, since the attribute is set only after the function is made.
  std::string name = def.name;
  py::object fn = pyglue::make_function(function_type, kModuleName, std::move(def));
  module.attr(name.c_str()) = fn;
  return fn;
}

// Builds the qualified name, "Engine.run" for owner "Engine" and name "run"; nothing is bound in
// the module, so the caller has to store the returned function.
py::object ModuleContext::method(const char* owner, pyglue::Def def) const {
  def.qualname = std::string(owner) + "." + def.name;
  return pyglue::make_function(function_type, kModuleName, std::move(def));
}

void ModuleContext::bind(const char* name, py::handle value) const { module.attr(name) = value; }

py::object global(const py::dict& globals, const char* name) {
  PyObject* value = nullptr;
#if PY_VERSION_HEX >= 0x030D0000
  // A strong reference: another thread may rebind the name while this one uses the old value.
  if (PyDict_GetItemStringRef(globals.ptr(), name, &value) < 0) throw py::error_already_set();
#else
  // PyDict_GetItemString only lends its reference; taking an owned one here lets both branches end
  // in the same steal below.
  value = Py_XNewRef(PyDict_GetItemString(globals.ptr(), name));
#endif
  if (!value) {
    PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::object>(value);
}

py::object make_class(const char* name, py::tuple bases, py::dict namespace_) {
  // A py::dict shares its Python object, so both keys also appear in the caller's dict and replace
  // values already there.
  namespace_["__module__"] = kModuleName;
  namespace_["__qualname__"] = name;
  py::object type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type));
  return type(name, bases, namespace_);
}

}  // namespace sweep

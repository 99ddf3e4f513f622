// pyglue/module_context_bind.cpp: defining names in a module and looking them up at run time.
#include "pyglue/module_context_bind.h"

#include <string>

namespace pyglue {

py::object ModuleContext::def(Def def) const {
  // Copied first, because `def` is moved from on the next line.
  std::string name = def.name;
  py::object fn = make_function(function_type, module_name, std::move(def));
  module.attr(name.c_str()) = fn;
  return fn;
}

py::object ModuleContext::method(const char* owner, Def def) const {
  // Owner "Job" and name "run" give "Job.run", which `__qualname__`, the repr and the argument
  // errors then show.
  def.qualname = std::string(owner) + "." + def.name;
  return make_function(function_type, module_name, std::move(def));
}

void ModuleContext::add_method(py::dict& ns, const char* owner, Def def) const {
  std::string name = def.name;
  ns[name.c_str()] = method(owner, std::move(def));
}

Body ModuleContext::with_globals(py::object (*body)(const py::dict&, Args&)) const {
  // The lambda copies the handle, not the dict, so the body sees names that are rebound after the
  // function was made.
  return [g = globals, body](Args& a) { return body(g, a); };
}

void ModuleContext::bind(const char* name, py::handle value) const { module.attr(name) = value; }

py::object ModuleContext::import(const char* name) const {
  py::module_ imported = py::module_::import(name);
  bind(name, imported);
  return imported;
}

void ModuleContext::import_from(const char* source,
                                std::initializer_list<const char*> names) const {
  py::module_ imported = py::module_::import(source);
  for (const char* name : names) bind(name, imported.attr(name));
}

py::object ModuleContext::make_class(const char* name, py::tuple bases, py::dict namespace_) const {
  return pyglue::make_class(module_name, name, std::move(bases), std::move(namespace_));
}

py::object make_class(const char* module_name, const char* name, py::tuple bases,
                      py::dict namespace_) {
  // `namespace_` shares the caller's dict, so these two keys appear there too, replacing earlier
  // values.
  namespace_["__module__"] = module_name;
  namespace_["__qualname__"] = name;
  py::object type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type));
  return type(name, bases, namespace_);
}

py::object global_or_null(const py::dict& globals, const char* name) {
  PyObject* value = nullptr;
#if PY_VERSION_HEX >= 0x030D0000
  // A strong reference: another thread may rebind the name while this one uses the old value.
  if (PyDict_GetItemStringRef(globals.ptr(), name, &value) < 0) throw py::error_already_set();
#else
  // The lookup returns a borrowed reference, and null both for an absent name and for a failure.
  // Taking a reference here matches the branch above, so the steal below is right for both;
  // PyErr_Occurred then tells the two nulls apart.
  value = Py_XNewRef(PyDict_GetItemWithError(globals.ptr(), py::str(name).ptr()));
  if (!value && PyErr_Occurred()) throw py::error_already_set();
#endif
  return py::reinterpret_steal<py::object>(value);
}

namespace {

[[noreturn]] void raise_name_error(const char* name) {
  PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
  throw py::error_already_set();
}

}  // namespace

py::object global(const py::dict& globals, const char* name) {
  // The test is for a null object, not for Python truth, so a name bound to None, 0 or an empty
  // str still counts as found.
  if (py::object value = global_or_null(globals, name)) return value;
  raise_name_error(name);
}

py::object global_or_builtin(const py::dict& globals, const char* name) {
  // The module comes first, so a name bound there shadows the builtin. A failed lookup throws out
  // of global_or_null and does not fall back.
  if (py::object value = global_or_null(globals, name)) return value;
  py::dict builtins = py::module_::import("builtins").attr("__dict__");
  if (py::object value = global_or_null(builtins, name)) return value;
  raise_name_error(name);
}

// A missing name raises AttributeError here, not the NameError of the lookups above.
py::object builtin(const char* name) { return py::module_::import("builtins").attr(name); }

}  // namespace pyglue

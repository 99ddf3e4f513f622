// flashcheck/module_context_bind.cpp: binding helpers shared by the BootAudit binding files.
#include "flashcheck/module_context.h"

namespace flashcheck {

void ModuleContext::def(pyglue::Def def) const {
  std::string name = def.name;
  module.attr(name.c_str()) = pyglue::make_function(function_type, kModuleName, std::move(def));
}

void ModuleContext::bind(const char* name, py::handle value) const { module.attr(name) = value; }

namespace {

/// dict[key] as a strong reference, or null when the key is missing.
py::object lookup(const py::dict& dict, const py::str& key) {
  PyObject* value = nullptr;
#if PY_VERSION_HEX >= 0x030D0000
  // A strong reference: another thread may rebind the name while this one uses the old value.
  if (PyDict_GetItemRef(dict.ptr(), key.ptr(), &value) < 0) throw py::error_already_set();
#else
  value = Py_XNewRef(PyDict_GetItemWithError(dict.ptr(), key.ptr()));
  if (!value && PyErr_Occurred()) throw py::error_already_set();
#endif
  return py::reinterpret_steal<py::object>(value);
}

}  // namespace

py::object module_name_or_null(const py::dict& globals, const char* name) {
  return lookup(globals, py::str(name));
}

py::object global(const py::dict& globals, const char* name) {
  py::str key(name);
  if (py::object value = lookup(globals, key)) return value;
  if (py::object value = lookup(py::module_::import("builtins").attr("__dict__"), key)) {
    return value;
  }
  PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
  throw py::error_already_set();
}

LogPath log_path(py::handle path) {
  LogPath p;
  p.shown = pyglue::utf8(path);
#ifdef _WIN32
  Py_ssize_t size = 0;
  wchar_t* wide = PyUnicode_AsWideCharString(path.ptr(), &size);
  if (!wide) throw py::error_already_set();
  p.native.assign(wide, static_cast<std::size_t>(size));
  PyMem_Free(wide);
#else
  // os.fsencode: names that the file system handed out undecodable round-trip to their bytes.
  py::bytes encoded = py::reinterpret_steal<py::bytes>(PyUnicode_EncodeFSDefault(path.ptr()));
  if (!encoded) throw py::error_already_set();
  p.native = std::string(encoded);
#endif
  // An embedded NUL would cut the path short where open() refuses it outright.
  if (p.native.find(decltype(p.native)::value_type(0)) != decltype(p.native)::npos) {
    throw py::value_error("embedded null byte");
  }
  return p;
}

long int_max_str_digits() {
  py::module_ sys = py::module_::import("sys");
  if (!py::hasattr(sys, "get_int_max_str_digits")) return 0;  // runtimes before the limit
  return sys.attr("get_int_max_str_digits")().cast<long>();
}

}  // namespace flashcheck

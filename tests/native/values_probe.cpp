// tests/native/values_probe.cpp: exposes pyglue's value steps and name lookups to the tests.
#include "pyglue/module_context_bind.h"
#include "pyglue/values_bind.h"
#include "tests/native/probes_bind.h"

namespace probes {

namespace py = pybind11;

void bind_values_probe(py::module_& m) {
  // Items are gathered in a list, which can grow, and handed back as a tuple.
  m.def("unpack", [](py::object value, std::size_t count) {
    py::list out;
    for (py::object& item : pyglue::unpack(value, count)) out.append(item);
    return py::tuple(out);
  });
  m.def("with_block", [](py::object manager, py::object body) {
    // The body's return value is dropped. An exception it raises passes through with_block to the
    // manager's __exit__; if suppressed there, the call returns None.
    pyglue::with_block(manager, [&](const py::object& value) { body(value); });
  });
  m.def("global",
        [](py::dict globals, std::string name) { return pyglue::global(globals, name.c_str()); });
  m.def("global_or_builtin", [](py::dict globals, std::string name) {
    return pyglue::global_or_builtin(globals, name.c_str());
  });
}

}  // namespace probes

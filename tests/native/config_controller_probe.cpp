// tests/native/config_controller_probe.cpp: exposes the order of the engine class's methods to
// the tests.
#include <pybind11/stl.h>

#include "engine/engine_object.h"
#include "pyglue/text_bind.h"
#include "tests/native/probes_bind.h"

namespace probes {
namespace {

namespace py = pybind11;
using pyglue::utf8;

std::vector<std::string> texts(const py::list& items) {
  std::vector<std::string> out;
  for (py::handle item : items) out.push_back(utf8(item));
  return out;
}

}  // namespace

void bind_config_controller_probe(py::module_& m) {
  m.def("engine_method_order",
        [](py::list bound) { return sweep::engine_method_order(texts(bound)); });
}

}  // namespace probes

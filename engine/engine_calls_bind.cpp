// engine/engine_calls_bind.cpp: the engine object's shutdown flag and the module's clock.
#include "engine/engine_calls_bind.h"

namespace sweep {

bool shutdown_requested(py::handle self) {
  return truthy(self.attr("_shutdown_event").attr("is_set")());
}

void sleep(const py::dict& g, py::handle seconds) { global(g, "time").attr("sleep")(seconds); }

py::object clock(const py::dict& g) { return global(g, "time").attr("time")(); }

std::string run_timestamp(const py::dict& g) {
  return text_form(global(g, "datetime").attr("now")().attr("isoformat")());
}

}  // namespace sweep

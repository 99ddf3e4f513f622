// engine/engine_calls_bind.h: what the engine's glue asks of the engine object and of the
// module's clock wherever it runs: whether a shutdown was requested, the module's `time.sleep`
// and `time.time`, and the run header's time stamp. Each name is looked up in the module
// namespace `g` at each call, since the host and the tests replace them.
#pragma once

#include <string>

#include "engine/module_bind.h"

namespace sweep {

/// Whether the engine is shutting down: the truth of `self._shutdown_event.is_set()`.
bool shutdown_requested(py::handle self);

/// The module's `time.sleep(seconds)` and `time.time()`.
void sleep(const py::dict& g, py::handle seconds);
py::object clock(const py::dict& g);

/// The run header's time stamp: datetime.now().isoformat() of the module's `datetime`.
std::string run_timestamp(const py::dict& g);

}  // namespace sweep

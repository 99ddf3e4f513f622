// engine/controller/wlc_parse_bind.h: sending a controller query whose output a parser reads.
#pragma once

#include "engine/controller/wlc_parse.h"
#include "engine/module_bind.h"

namespace sweep {

/// The output of `conn.send_command(command + tail, read_timeout=...)` for `query`.
py::object send_query(const py::object& conn, const controller::Query& query,
                      const py::str& tail = py::str());

}  // namespace sweep

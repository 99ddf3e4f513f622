// engine/controller/ap_list_file.h: writing an AP list file (the full list and the filtered list,
// in the configuration folder and in the run folder).
#pragma once

#include <string>
#include <vector>

#include "engine/frame/module_context.h"

namespace sweep {

/// Creates or replaces the file at `path` and writes `lines` (UTF-8) to it as the runtime's
/// open(path, "w", encoding="utf-8") does: the platform's line ends, strict encoding. The file
/// is closed also when a write fails; the error propagates.
void write_ap_list_file(const py::object& path, const std::vector<std::string>& lines);

}  // namespace sweep

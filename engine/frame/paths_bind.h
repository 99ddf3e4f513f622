// engine/frame/paths_bind.h: the date folder of today, shared by today_data_dir and the engine's
// run folder.
#pragma once

#include "engine/module_bind.h"

namespace sweep {

/// DATA_ROOT/YYYY/MM/DD of the current local date (DATA_ROOT, Path and datetime looked up in the
/// module namespace `g` now), created with its parents; an existing folder is no error.
py::object make_today_folder(const py::dict& g);

}  // namespace sweep

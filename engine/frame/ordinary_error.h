// engine/frame/ordinary_error.h: SweepCore's names for pyglue's line between ordinary errors and
// the rest (pyglue/values_bind.h), kept while the engine's files still include this header.
#pragma once

#include "pyglue/values_bind.h"

namespace sweep {

using pyglue::ignoring_ordinary_errors;
using pyglue::is_ordinary;

}  // namespace sweep

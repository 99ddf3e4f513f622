// engine/polling/py_values.h: SweepCore's names for pyglue's value steps (pyglue/values_bind.h),
// kept while the engine's files still include this header.
#pragma once

#include "pyglue/module_context_bind.h"
#include "pyglue/values_bind.h"

namespace sweep {

namespace py = pybind11;

using pyglue::builtin;
using pyglue::require_text;
using pyglue::text_form;
using pyglue::truthy;
using pyglue::unpack;

}  // namespace sweep

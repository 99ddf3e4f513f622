// engine/frame/module_context.h: SweepCore's names for pyglue's module toolkit
// (pyglue/module_context_bind.h), kept while the engine's files still include this header.
#pragma once

#include "pyglue/module_context_bind.h"

namespace sweep {

namespace py = pybind11;

inline constexpr const char* kModuleName = "SweepCore";

using pyglue::global;
using pyglue::ModuleContext;

/// A class of SweepCore, made as a `class` statement would.
inline py::object make_class(const char* name, py::tuple bases, py::dict namespace_) {
  return pyglue::make_class(kModuleName, name, std::move(bases), std::move(namespace_));
}

}  // namespace sweep

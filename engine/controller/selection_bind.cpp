// engine/controller/selection_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_selection(const ModuleContext&, py::dict&) {}

}  // namespace sweep

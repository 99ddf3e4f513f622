// engine/polling/interactive_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_interactive(const ModuleContext&, py::dict&) {}

}  // namespace sweep

// engine/controller/inventory_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_inventory(const ModuleContext&, py::dict&) {}

}  // namespace sweep

// engine/polling/poller_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_poller(const ModuleContext&, py::dict&) {}

}  // namespace sweep

// engine/polling/ap_poll_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_ap_poll(const ModuleContext&, py::dict&) {}

}  // namespace sweep

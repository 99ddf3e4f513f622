// engine/controller/wlc_session_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_wlc_session(const ModuleContext&, py::dict&) {}

}  // namespace sweep

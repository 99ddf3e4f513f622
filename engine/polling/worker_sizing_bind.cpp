// engine/polling/worker_sizing_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_worker_sizing(const ModuleContext&) {}

}  // namespace sweep

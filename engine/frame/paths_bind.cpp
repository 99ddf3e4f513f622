// engine/frame/paths_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_paths(const ModuleContext&) {}

}  // namespace sweep

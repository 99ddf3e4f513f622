// engine/config/scramble_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_scramble(const ModuleContext&) {}

}  // namespace sweep

// engine/config/ini_store_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_ini_store(const ModuleContext&) {}

}  // namespace sweep

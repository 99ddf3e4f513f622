// engine/frame/safe_filename_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_safe_filename(const ModuleContext&) {}

}  // namespace sweep

// engine/controller/wlc_parse_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_wlc_parse(const ModuleContext&) {}

}  // namespace sweep

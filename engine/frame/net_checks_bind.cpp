// engine/frame/net_checks_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_net_checks(const ModuleContext&) {}

}  // namespace sweep

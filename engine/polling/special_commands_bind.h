// engine/polling/special_commands_bind.h: SpecialCmdCheck, bound with the interactive runs that
// share its place among the engine's methods.
#pragma once

#include "engine/frame/module_context.h"

namespace sweep {

/// Adds SpecialCmdCheck to the engine class namespace `ns`.
void bind_special_commands(const ModuleContext& ctx, py::dict& ns);

}  // namespace sweep

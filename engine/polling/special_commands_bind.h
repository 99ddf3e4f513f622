// engine/polling/special_commands_bind.h: SpecialCmdCheck, bound with the interactive runs that
// share its place among the engine's methods, and the run of a confirmed command.
#pragma once

#include "engine/frame/module_context.h"

namespace sweep {

/// Adds SpecialCmdCheck to the engine class namespace `ns`.
void bind_special_commands(const ModuleContext& ctx, py::dict& ns);

/// Types the confirmed `command` on `conn`, answers its prompt with "y" after fixed pauses
/// (the module's `time.sleep`, looked up in `g` when it runs) and returns what the channel holds.
py::object run_confirmed_command(const py::dict& g, py::handle conn, py::handle command);

}  // namespace sweep

// engine/command_list/command_list_bind.h: the run of one command-list entry, shared by the
// controller's command runs and the per-AP polls: the entry is classified by the engine's
// SpecialCmdCheck, planned (command_list::plan_entry) and the plan carried out: waited for,
// skipped or run, each step logged and written to the caller's output file.
#pragma once

#include <functional>
#include <string>

#include "engine/command_list/command_list.h"
#include "engine/module_bind.h"

namespace sweep {

/// One caller's run of its command list: the engine object, the open session, the caller's rules
/// and what the caller does itself.
struct CommandListRun {
  py::dict g;  // the module namespace, for time.sleep
  py::object self, conn;
  command_list::CallerRules rules;
  /// Appends one piece to the caller's output file.
  std::function<void(const std::string& piece)> append;
  /// The line logged before a command is run, from the command as logs show it.
  std::function<std::string(const std::string& shown_command)> command_line;
  /// Sends a command and waits for its output, at most `read_timeout` seconds.
  std::function<py::object(const py::object& command, int read_timeout)> send;
  /// Runs a transfer interactively and writes its result; only called where the rules say
  /// transfers run so.
  std::function<py::object(const py::object& command)> transfer;
};

/// Classifies `entry`, plans its run and carries the plan out: a wait is logged, written and
/// slept, an entry without a command is skipped, a command is logged, written with its header,
/// run and its output written.
void run_entry(const CommandListRun& run, py::handle entry);

}  // namespace sweep

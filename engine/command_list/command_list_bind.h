// engine/command_list/command_list_bind.h: the run of one command-list entry, shared by the
// controller's command runs and the per-AP polls: the entry is classified by the engine's
// SpecialCmdCheck, then waited for, skipped or run, each step logged and written to the caller's
// output file; and the session a command list runs on: its login, its timeouts and whether the
// device has closed it.
#pragma once

#include <functional>
#include <optional>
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
  /// Logs the line shown before a command is run (the command as logs show it).
  std::function<void(const std::string& shown_command)> log_command;
  /// Sends a command and waits for its output, at most `read_timeout` seconds.
  std::function<py::object(const py::object& command, int read_timeout)> send;
  /// Runs a transfer interactively and writes its result; only called where the rules say
  /// transfers run so.
  std::function<py::object(const py::object& command)> transfer;
};

/// Whether the engine is shutting down: the truth of `self._shutdown_event.is_set()`.
bool shutdown_requested(py::handle self);

/// The module's `time.sleep(seconds)` and `time.time()`, looked up in `g` at each call.
void sleep(const py::dict& g, py::handle seconds);
py::object clock(const py::dict& g);

/// Adds the session factory's timeouts to `params`.
void add_session_timeouts(py::dict& params);

/// A session from the module's ConnectHandler called with a copy of `params` as keyword
/// arguments, after at most three attempts with a pause after each failure; None when every
/// attempt failed with an ordinary error.
py::object open_session(const py::dict& g, const py::object& params);

/// Whether the device has closed `conn`, read from netmiko's channel `conn.remote_conn` (its
/// `closed`, `eof_received` and `transport.is_active()`, looked up at each call) without writing
/// to the device. A session that does not expose them counts as open.
bool session_closed_by_device(py::handle conn);

/// Raises ConnectionError("Session closed by the device").
[[noreturn]] void raise_session_closed();

/// Raises ConnectionError("Session closed by the device") from `cause`, as `raise ... from`
/// does.
[[noreturn]] void raise_session_closed(const py::error_already_set& cause);

/// Classifies `entry` and runs it: a wait is logged, written and slept, an entry without a
/// command is skipped, a command is logged, written with its header, run and its output written.
void run_entry(const CommandListRun& run, py::handle entry);

/// Types the confirmed `command` on `conn`, answers its prompt with "y" after fixed pauses
/// (the module's `time.sleep`, looked up in `g` when it runs) and returns what the channel holds.
py::object run_confirmed_command(const py::dict& g, py::handle conn, py::handle command);

/// Adds SpecialCmdCheck, the classifier of command-list entries, to the engine class namespace.
void bind_special_commands(const ModuleContext& ctx, py::dict& ns);

/// The run header's time stamp: datetime.now().isoformat() of the module's `datetime`.
std::string run_timestamp(const py::dict& g);

}  // namespace sweep

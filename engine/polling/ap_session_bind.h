// engine/polling/ap_session_bind.h: whether the device has closed an AP session, read from the
// session's SSH channel, and the error of an AP whose session it closed.
#pragma once

#include "engine/frame/module_context.h"

namespace sweep {

/// Whether the device has closed `conn`, read from netmiko's channel `conn.remote_conn` (its
/// `closed`, `eof_received` and `transport.is_active()`, looked up at each call) without writing
/// to the device. A session that does not expose them counts as open.
bool session_closed_by_device(py::handle conn);

/// Raises ConnectionError("Session closed by the device").
[[noreturn]] void raise_session_closed();

/// Raises ConnectionError("Session closed by the device") from `cause`, as `raise ... from`
/// does.
[[noreturn]] void raise_session_closed(const py::error_already_set& cause);

}  // namespace sweep

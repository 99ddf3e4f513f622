// engine/frame/session_bind.h: the SSH session a command list runs on, for the AP polls and the
// controller runs alike: its parameters, its login through the module's ConnectHandler, and
// whether the device has closed it.
#pragma once

#include "engine/frame/session.h"
#include "engine/module_bind.h"

namespace sweep {

/// The values of a session's parameters that its caller reads: its device type, address and
/// login (the enable secret is read by the AP polls only).
struct SessionLogin {
  py::object device_type, host, username, password;
  py::object secret = py::none();
};

/// The keyword arguments of the session factory for `peer`, in the order session::kKeywords
/// gives them.
py::dict session_params(session::Peer peer, const SessionLogin& login);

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

}  // namespace sweep

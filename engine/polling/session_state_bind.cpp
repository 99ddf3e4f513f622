// engine/polling/session_state_bind.cpp: the closed-session test on netmiko's SSH channel.
#include "engine/polling/session_state_bind.h"

#include <optional>
#include <string>

#include "engine/polling/py_values.h"
#include "engine/polling/session_state.h"

namespace sweep {
namespace {

/// The truth of `owner.name`; empty when the attribute is missing or None.
std::optional<bool> sign(py::handle owner, const char* name) {
  py::object value = py::getattr(owner, name, py::none());
  if (value.is_none()) return std::nullopt;
  return truthy(value);
}

py::object connection_error() {
  return py::reinterpret_borrow<py::object>(PyExc_ConnectionError)(
      std::string(kSessionClosedMessage));
}

}  // namespace

bool session_closed_by_device(py::handle conn) {
  // netmiko keeps the paramiko channel as `remote_conn`; it is None once the session was
  // disconnected on this side, which is not the device's doing: the next channel operation
  // reports that.
  py::object channel = py::getattr(conn, "remote_conn", py::none());
  if (channel.is_none()) return false;
  ChannelSigns signs{sign(channel, "closed"), sign(channel, "eof_received"), std::nullopt};
  py::object transport = py::getattr(channel, "transport", py::none());
  if (!transport.is_none()) {
    py::object is_active = py::getattr(transport, "is_active", py::none());
    if (!is_active.is_none()) signs.transport_active = truthy(is_active());
  }
  return closed_by_device(signs);
}

void raise_session_closed() {
  PyErr_SetObject(PyExc_ConnectionError, connection_error().ptr());
  throw py::error_already_set();
}

void raise_session_closed(const py::error_already_set& cause) {
  py::object error = connection_error();
  // PyException_SetCause and SetContext steal their reference; SetCause also suppresses the
  // context in tracebacks, as `raise ... from` does.
  PyException_SetCause(error.ptr(), cause.value().inc_ref().ptr());
  PyException_SetContext(error.ptr(), cause.value().inc_ref().ptr());
  PyErr_SetObject(PyExc_ConnectionError, error.ptr());
  throw py::error_already_set();
}

}  // namespace sweep

// engine/frame/session_bind.cpp: a device session's parameters, its login and its closing signs.
#include "engine/frame/session_bind.h"

#include "engine/engine_calls_bind.h"
#include "engine/messages.h"
#include "pyglue/errors_bind.h"

namespace sweep {
namespace {

/// The value of one keyword: what the caller read, or the table's fixed value.
py::object keyword_value(const session::Keyword& keyword, const SessionLogin& login) {
  switch (keyword.source) {
    case session::Source::device_type:
      return login.device_type;
    case session::Source::host:
      return login.host;
    case session::Source::username:
      return login.username;
    case session::Source::password:
      return login.password;
    case session::Source::secret:
      return login.secret;
    case session::Source::seconds:
      return py::int_(keyword.seconds);
    case session::Source::fast_cli:
      break;
  }
  return py::bool_(session::kApFastCli);
}

/// The truth of `owner.name`; empty when the attribute is missing or None.
std::optional<bool> sign(py::handle owner, const char* name) {
  py::object value = py::getattr(owner, name, py::none());
  if (value.is_none()) return std::nullopt;
  return truthy(value);
}

}  // namespace

py::dict session_params(session::Peer peer, const SessionLogin& login) {
  py::dict params;
  for (const session::Keyword& keyword : session::keywords_of(peer)) {
    params[keyword.name] = keyword_value(keyword, login);
  }
  return params;
}

py::object open_session(const py::dict& g, const py::object& params) {
  for (int attempts = 0; session::login_again(attempts); ++attempts) {
    try {
      py::object kwargs = builtin("dict")(params);  // a copy, as **params unpacks one
      PyObject* conn =
          PyObject_Call(global(g, "ConnectHandler").ptr(), py::tuple().ptr(), kwargs.ptr());
      if (!conn) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(conn);
    } catch (py::error_already_set& e) {
      if (!is_ordinary(e)) throw;
    }
    sleep(g, py::int_(session::kLoginPauseSeconds));
  }
  return py::none();
}

bool session_closed_by_device(py::handle conn) {
  // netmiko keeps the paramiko channel as `remote_conn`; it is None once the session was
  // disconnected on this side, which is not the device's doing: the next channel operation
  // reports that.
  py::object channel = py::getattr(conn, "remote_conn", py::none());
  if (channel.is_none()) return false;
  session::ChannelSigns signs{sign(channel, "closed"), sign(channel, "eof_received"), std::nullopt};
  py::object transport = py::getattr(channel, "transport", py::none());
  if (!transport.is_none()) {
    py::object is_active = py::getattr(transport, "is_active", py::none());
    if (!is_active.is_none()) signs.transport_active = truthy(is_active());
  }
  return session::closed_by_device(signs);
}

void raise_session_closed() {
  pyglue::raise(PyExc_ConnectionError, pyglue::from_utf8(messages::session_closed_by_device()));
}

void raise_session_closed(const py::error_already_set& cause) {
  pyglue::raise_from(PyExc_ConnectionError, pyglue::from_utf8(messages::session_closed_by_device()),
                     cause);
}

}  // namespace sweep

// engine/frame/net_checks_bind.cpp: _is_ipv4 and ssh_port_open, the yes-or-no network checks
// made before an SSH login.
#include "engine/frame/net_checks.h"
#include "engine/module_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

/// Whether (ip, port) accepts a TCP connection within `timeout` seconds. The socket module is the
/// one bound in the namespace now, and the socket is closed on every path.
py::object ssh_port_open(const py::dict& g, Args& a) {
  py::object sock;
  try {
    py::object socket = global(g, "socket");
    sock = socket.attr("socket")(socket.attr("AF_INET"), socket.attr("SOCK_STREAM"));
    sock.attr("settimeout")(a[2]);
    py::object result = sock.attr("connect_ex")(py::make_tuple(a[0], a[1]));
    py::object closing = std::move(sock);
    closing.attr("close")();
    return py::bool_(result.equal(py::int_(0)));
  } catch (py::error_already_set& e) {
    if (sock) ignoring_ordinary_errors([&] { sock.attr("close")(); });
    if (!is_ordinary(e)) throw;
    return py::bool_(false);
  }
}

py::object is_ipv4(Args& a) {
  // The UTF-8 form of a text with an embedded NUL or a lone surrogate is never a dotted quad, as
  // the runtime's conversion rejects such text.
  return py::bool_(is_dotted_quad(pyglue::utf8(a[0])));
}

}  // namespace

void bind_net_checks(const ModuleContext& ctx) {
  ctx.def({"_is_ipv4", {pyglue::arg("s", pyglue::Kind::str)}, "bool", is_ipv4});
  ctx.def({"ssh_port_open",
           {pyglue::arg("ip"), pyglue::arg("port").defaults_to(py::int_(kSshPort)),
            pyglue::arg("timeout").defaults_to(py::int_(kPortOpenTimeout))},
           std::nullopt,
           ctx.with_globals(ssh_port_open)});
}

}  // namespace sweep

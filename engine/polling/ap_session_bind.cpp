// engine/polling/ap_session_bind.cpp: _ap_connect_params (the session parameters of an AP) and
// _ap_send_command (one command on an open AP session).
#include "engine/frame/ap_rows_bind.h"
#include "engine/frame/session_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "engine/polling/ap_poll.h"
#include "pyglue/errors_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

constexpr const char* kOwner = "SweepCore";

py::object ap_connect_params(const py::dict& g, Args& a) {
  py::object self = a[0], ip = a[1], model = a[2];
  std::string upper_model = pyglue::utf8(model.attr("upper")());
  const char* device_type = ap_device_type(upper_model, model_fragments(g));
  py::object ini = self.attr("ini");
  SessionLogin login{py::str(device_type), ip, ini.attr("get")(kApSection, kApUserKey),
                     ini.attr("get")(kApSection, kApPasswordKey),
                     ini.attr("get")(kApSection, kApEnableKey)};
  return session_params(session::Peer::ap, login);
}

py::object ap_send_command(Args& a) {
  py::object conn = a[0], cmd = a[1], read_timeout = a[2];
  py::object output;
  try {
    output = conn.attr("send_command")(cmd, py::arg("read_timeout") = read_timeout);
  } catch (py::error_already_set& e) {
    if (!is_ordinary(e) || !needs_timing_fallback(text_form(e.value()))) throw;
    // The prompt never came because the device closed the session: a timing-based send would
    // only wait out its own timeout on the dead session.
    if (session_closed_by_device(conn)) raise_session_closed(e);
    output = conn.attr("send_command_timing")(cmd, py::arg("read_timeout") = read_timeout);
  }
  if (!output.is_none()) require_text(output, messages::send_result_not_text);
  return output;
}

}  // namespace

void bind_ap_session(const ModuleContext& ctx, py::dict& ns) {
  ns["_ap_connect_params"] = ctx.method(
      kOwner, {"_ap_connect_params",
               {pyglue::arg("self"), pyglue::arg("ip", Kind::str), pyglue::arg("model", Kind::str)},
               "Dict[str, str]",
               [g = ctx.globals](Args& a) { return ap_connect_params(g, a); }});
  // A static method: the engine calls it through its own object, without binding itself.
  py::object send = ctx.method(kOwner, {"_ap_send_command",
                                        {pyglue::arg("conn"), pyglue::arg("cmd", Kind::str),
                                         pyglue::arg("read_timeout", Kind::integer)},
                                        "str",
                                        ap_send_command});
  ns["_ap_send_command"] = builtin("staticmethod")(send);
}

}  // namespace sweep

// engine/controller/wlc_session_bind.cpp: the controller session (_wlc_connect) and controller
// command runs (run_wlc_cmds).
#include "engine/controller/wlc_session.h"
#include "engine/frame/ordinary_error.h"
#include "engine/module_bind.h"
#include "engine/polling/ap_log.h"
#include "engine/polling/password_mask.h"
#include "engine/polling/poller.h"
#include "engine/polling/py_values.h"
#include "engine/polling/special_commands_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

constexpr const char* kOwner = "SweepCore";
constexpr int kLoginAttempts = 3;
constexpr int kLoginPauseSeconds = 3;

[[noreturn]] void raise(PyObject* type, const py::str& message) {
  py::set_error(type, message);
  throw py::error_already_set();
}

/// The keyword arguments of the session factory, in their fixed order; nothing else is passed.
py::dict session_params(const py::object& ini, const py::object& ip) {
  py::dict params;
  params["device_type"] = "cisco_ios";
  params["host"] = ip;
  params["username"] = ini.attr("get")("WLC", "wlc_user", "");
  params["password"] = ini.attr("get")("WLC", "wlc_pasw", "");
  params["timeout"] = 60;
  params["conn_timeout"] = 30;
  params["banner_timeout"] = 30;
  params["auth_timeout"] = 30;
  return params;
}

/// A logged-in session, or a null object when every attempt failed with an ordinary error; each
/// failed attempt is followed by a pause, the last one included.
py::object login(const py::dict& g, const py::dict& params) {
  for (int attempt = 0; attempt < kLoginAttempts; ++attempt) {
    try {
      return global(g, "ConnectHandler")(**params);
    } catch (py::error_already_set& e) {
      if (!is_ordinary(e)) throw;
    }
    global(g, "time").attr("sleep")(kLoginPauseSeconds);
  }
  return py::object();
}

py::object wlc_connect(const py::dict& g, Args& a) {
  py::object self = a[0];
  py::object ini = self.attr("ini");
  py::object ip = ini.attr("get")("WLC", "wlc_ip", "");
  if (!py::bool_(ip))
    raise(PyExc_ValueError, py::str("Missing WLC IP in config.ini ([WLC] wlc_ip)"));
  py::str ip_text(ip);
  self.attr("_log")(py::str("[WLC] Checking SSH port on ") + ip_text + py::str("..."));
  if (!py::bool_(global(g, "ssh_port_open")(ip))) {
    raise(PyExc_RuntimeError, py::str("WLC ") + ip_text + py::str(" unreachable on port 22"));
  }
  py::dict params = session_params(ini, ip);
  self.attr("_log")(py::str("[WLC] Connecting to ") + ip_text + py::str(" ..."));
  try {
    py::object conn = login(g, params);
    if (!conn) {
      raise(PyExc_RuntimeError,
            py::str("WLC ") + ip_text + py::str(" connection failed after retries"));
    }
    conn.attr("send_command")("term len 0");
    return conn;
  } catch (py::error_already_set& e) {
    if (!is_ordinary(e)) throw;
    self.attr("_log")(py::str("[WLC] Connection failed to ") + ip_text + py::str(": ") +
                      py::str(e.value()));
    throw;
  }
}

/// One command-list entry as SpecialCmdCheck classifies it.
struct Entry {
  py::object is_special, command, needs_confirm, seconds;
};

Entry classify(const py::object& self, py::handle cmd) {
  std::vector<py::object> values = unpack(self.attr("SpecialCmdCheck")(cmd), 4);
  return {values[0], values[1], values[2], values[3]};
}

/// The output of one command: typed with its confirmation, or sent and waited for.
py::object run_command(const py::dict& g, const py::object& conn, const Entry& entry) {
  if (!py::bool_(entry.needs_confirm)) {
    return conn.attr("send_command")(entry.command, py::arg("read_timeout") = 120);
  }
  return run_confirmed_command(g, conn, entry.command);
}

py::object run_wlc_cmds(const py::dict& g, Args& a) {
  py::object self = a[0];
  py::list cmds = a[1];
  py::object conn = self.attr("_wlc_connect")();
  py::object uptime =
      conn.attr("send_command")("show version | i uptime is", py::arg("read_timeout") = 60);
  py::object hostname = global(g, "WlcParse").attr("wlc_hostname_from_uptime")(uptime);
  // The hostname comes from the device: only a safe stem of it may name a file.
  py::str stem(global(g, "_safe_filename")(hostname));
  py::object path = global(g, "os").attr("path").attr("join")(
      self.attr("data_dir"), pyglue::from_utf8(controller::output_file_name(pyglue::utf8(stem))));
  auto append = [&](const py::object& text) { global(g, "_safe_write_append")(path, text); };

  py::str timestamp(global(g, "datetime").attr("now")().attr("isoformat")());
  append(pyglue::from_utf8(
      controller::wlc_run_header(pyglue::utf8(timestamp), pyglue::utf8(py::str(hostname)))));
  const auto total = static_cast<std::int64_t>(cmds.size());
  std::int64_t count = 0;
  for (py::handle cmd : py::iter(cmds)) {
    ++count;
    Entry entry = classify(self, cmd);
    bool is_special = py::bool_(entry.is_special);
    if (is_special && entry.seconds > py::int_(0)) {
      py::str seconds(entry.seconds);
      self.attr("_log")(py::str("[SLEEP] Waiting ") + seconds +
                        py::str("s before next command..."));
      append(pyglue::from_utf8(wait_block(pyglue::utf8(seconds))));
      global(g, "time").attr("sleep")(entry.seconds);
    } else if (!is_special || !entry.command.is_none()) {
      // The command is sent as it is, but shown as the AP poller shows it: an "ip sftp password"
      // never reaches the log or the file, neither in the command nor echoed in its output.
      const std::string sent = text_form(entry.command);
      const std::string shown = shown_command(sent);
      self.attr("_log")(py::str("[WLC] Running: ") + pyglue::from_utf8(shown));
      append(pyglue::from_utf8(command_header(shown)));
      append(pyglue::from_utf8(
          output_piece(shown_output(sent, text_form(run_command(g, conn, entry))))));
    }
    // Waits and skipped entries count for the progress as much as commands do.
    self.attr("_progress")(progress_percent(count, total));
  }
  conn.attr("disconnect")();
  self.attr("_log")(py::str("[WLC] Done. Output: ") + py::str(path));
  return path;
}

}  // namespace

void bind_wlc_session(const ModuleContext& ctx, py::dict& ns) {
  ns["_wlc_connect"] = ctx.method(
      kOwner, {"_wlc_connect", {pyglue::arg("self")}, std::nullopt, [g = ctx.globals](Args& a) {
                 return wlc_connect(g, a);
               }});
  ns["run_wlc_cmds"] =
      ctx.method(kOwner, {"run_wlc_cmds",
                          {pyglue::arg("self"), pyglue::arg("wlc_cmds", Kind::list, "List[str]")},
                          "str",
                          [g = ctx.globals](Args& a) { return run_wlc_cmds(g, a); }});
}

}  // namespace sweep

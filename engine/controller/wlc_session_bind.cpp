// engine/controller/wlc_session_bind.cpp: the controller session (_wlc_connect) and controller
// command runs (run_wlc_cmds).
#include "engine/command_list/command_list_bind.h"
#include "engine/controller/wlc_parse_bind.h"
#include "engine/controller/wlc_session.h"
#include "engine/engine_calls_bind.h"
#include "engine/frame/session_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "pyglue/errors_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

namespace wlc = controller;

constexpr const char* kOwner = "SweepCore";

// Settings and port are checked before the login, so a missing address or a closed port fails
// early with its own message. Those two errors are raised outside the try block and so do not
// produce the connection-failed log line.
py::object wlc_connect(const py::dict& g, Args& a) {
  py::object self = a[0];
  py::object ini = self.attr("ini");
  py::object ip = ini.attr("get")(wlc::kSection, wlc::kAddressKey, wlc::kMissingSetting);
  // An address that is not configured reads as the empty string, which is falsy, so both a missing
  // and a blank entry end here with ValueError.
  if (!truthy(ip)) pyglue::raise(PyExc_ValueError, pyglue::from_utf8(messages::missing_wlc_ip()));
  std::string ip_text = text_form(ip);
  log_line(self, messages::wlc_checking_port(ip_text));
  if (!truthy(global(g, "ssh_port_open")(ip))) {
    pyglue::raise(PyExc_RuntimeError, pyglue::from_utf8(messages::wlc_unreachable(ip_text)));
  }
  // User and password are not checked here: when they are not configured, empty strings go on to
  // the login.
  SessionLogin login{py::str(wlc::kDeviceType), ip,
                     ini.attr("get")(wlc::kSection, wlc::kUserKey, wlc::kMissingSetting),
                     ini.attr("get")(wlc::kSection, wlc::kPasswordKey, wlc::kMissingSetting)};
  py::dict params = session_params(session::Peer::controller, login);
  log_line(self, messages::wlc_connecting(ip_text));
  try {
    py::object conn = open_session(g, params);
    // A None session is turned into an exception inside the try block on purpose of control flow:
    // the handler below logs it like an error raised by open_session, then passes it on.
    if (conn.is_none()) {
      pyglue::raise(PyExc_RuntimeError, pyglue::from_utf8(messages::wlc_login_failed(ip_text)));
    }
    // Paging has to be off before the session is handed out, otherwise long output would stop at a
    // pager prompt. An error from this command also goes through the handler below.
    conn.attr("send_command")(wlc::kPagingOff);
    return conn;
  } catch (py::error_already_set& e) {
    // Errors that is_ordinary refuses pass through without a log line; the others are logged and
    // rethrown unchanged, so the caller sees the original exception either way.
    if (!is_ordinary(e)) throw;
    log_line(self, messages::wlc_connection_failed(ip_text, text_form(e.value())));
    throw;
  }
}

py::object run_wlc_cmds(const py::dict& g, Args& a) {
  py::object self = a[0];
  py::list cmds = a[1];
  // The connection is made through the attribute, not by calling wlc_connect directly, so a
  // replacement set on the object or its class takes effect.
  py::object conn = self.attr("_wlc_connect")();
  // This query comes before the listed commands because the output file's name and header both
  // need the hostname.
  py::object uptime = send_query(conn, wlc::kUptimeQuery);
  py::object hostname = global(g, "WlcParse").attr("wlc_hostname_from_uptime")(uptime);
  // The hostname comes from the device: only a safe stem of it may name a file.
  std::string stem = text_form(global(g, "_safe_filename")(hostname));
  // A stem of "wlc1" gives "wlc1_outputs.txt" inside the run folder, data_dir.
  py::object path = global(g, "os").attr("path").attr("join")(
      self.attr("data_dir"), pyglue::from_utf8(wlc::controller_output_file_name(stem)));
  auto append = [&](const std::string& piece) {
    global(g, "_safe_write_append")(path, pyglue::from_utf8(piece));
  };
  std::string timestamp = run_timestamp(g);
  // The header goes in ahead of any command output and carries the hostname as parsed, not the
  // file-name stem. With an empty command list it is all that this function writes.
  append(wlc::controller_run_header(timestamp, text_form(hostname)));

  // `append` and the sending callback refer to locals of this function, so `run` must not be kept
  // beyond this call.
  CommandListRun run{g,
                     self,
                     conn,
                     command_list::kControllerRules,
                     append,
                     [](const std::string& shown) { return messages::wlc_running(shown); },
                     [&](const py::object& command, int read_timeout) {
                       return conn.attr("send_command")(command,
                                                        py::arg("read_timeout") = read_timeout);
                     },
                     {}};
  // The total is fixed from the list's length here, and the loop steps once per entry, after that
  // entry has run, so progress reports finished entries.
  command_list::Progress progress(static_cast<std::int64_t>(cmds.size()));
  for (py::handle cmd : py::iter(cmds)) {
    run_entry(run, cmd);
    self.attr("_progress")(progress.step());
  }
  conn.attr("disconnect")();
  log_line(self, messages::wlc_done(text_form(path)));
  return path;
}

}  // namespace

void bind_wlc_session(const ModuleContext& ctx, py::dict& ns) {
  // The key must stay "_wlc_connect", since run_wlc_cmds finds the method by that name. Each
  // lambda captures its own `g`, which it needs at every call, long after binding is over.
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

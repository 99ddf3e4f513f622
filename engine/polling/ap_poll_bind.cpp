// engine/polling/ap_poll_bind.cpp: _poll_one_ap, the whole poll of one AP on a worker thread:
// connect, identify, write the run header, run the command list into the AP's log file.
#include <optional>

#include "engine/command_list/command_list_bind.h"
#include "engine/engine_calls_bind.h"
#include "engine/frame/session_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "engine/polling/ap_poll.h"
#include "engine/polling/poller.h"
#include "pyglue/errors_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

/// What re.search needs of a command's output: text (the runtime's error otherwise).
std::string searchable(py::handle output) { return require_text(output, messages::not_searchable); }

// One object serves one poll: run() turns the outcome into a status tuple, and poll() goes through
// the steps in order. The steps share the AP's row, which poll() may change, and log_path_, which
// open_log_file() must set before the first append().
class PollOneAp {
 public:
  PollOneAp(py::dict g, Args& a)
      : g_(std::move(g)), self_(a[0]), idx_(a[1]), ap_(a[2]), device_(a[3]), cmds_(a[4]) {}

  /// The status tuple; any ordinary error of the poll becomes a "Fail: " status.
  py::object run() {
    try {
      return poll();
    } catch (py::error_already_set& e) {
      // Errors that is_ordinary does not accept leave the poll unchanged instead of becoming a
      // status.
      if (!is_ordinary(e)) throw;
      // The model is read from the row at the moment of failure, so a model number that poll() has
      // already stored there is the one reported.
      return status(ap_.attr("model"), messages::poll_failed(text_form(e.value())));
    }
  }

 private:
  // The index goes back as it was passed in, while the connecting line in the log shows it plus
  // one.
  py::object status(py::object model, const std::string& text) const {
    return py::make_tuple(idx_, ap_.attr("ip"), model, pyglue::from_utf8(text));
  }

  void log(const std::string& line) const { log_line(self_, line); }
  // Needs log_path_, so it may run only after open_log_file().
  void append(const std::string& piece) const {
    global(g_, "_safe_write_append")(log_path_, pyglue::from_utf8(piece));
  }
  // Goes through the method on self, so each command, paging and identification included, gets the
  // timing-based fallback of ap_send_command.
  py::object send(py::handle conn, py::handle command, int read_timeout) const {
    return self_.attr("_ap_send_command")(conn, command, read_timeout);
  }
  py::object send(py::handle conn, const char* command, int read_timeout) const {
    return send(conn, py::str(command), read_timeout);
  }

  py::object poll() {
    log(messages::ap_connecting(text_form(idx_ + py::int_(1)), text_form(ap_.attr("ip")),
                                text_form(ap_.attr("name")), text_form(ap_.attr("model"))));
    // A false result only adds a log line; the session is opened all the same.
    if (!truthy(
            global(g_, "ssh_port_open")(ap_.attr("ip"), py::arg("timeout") = kPortCheckTimeout))) {
      log(messages::ssh_check_slow(text_form(ap_.attr("ip"))));
    }
    py::object params = self_.attr("_ap_connect_params")(ap_.attr("ip"), ap_.attr("model"));
    py::object conn = open_session(g_, params);
    // Exhausted retries arrive here as None, not as an exception, so they need their own status.
    if (conn.is_none()) return status(ap_.attr("model"), messages::connection_retries_exhausted());
    // Registered before enable(), so the session is already in the list if a later step fails.
    self_.attr("_open_sessions").attr("append")(conn);
    conn.attr("enable")();
    paging_off(conn);

    // The ApIdentity below holds views into these two strings, so both must stay alive and
    // unchanged until reported_model() has been used at the end.
    std::string inventory = searchable(send(conn, kInventoryCommand, kIdentifyReadTimeout));
    std::string version = searchable(send(conn, kVersionCommand, kIdentifyReadTimeout));
    ApIdentity id = identify_ap(inventory, version, pyglue::python_unicode_db());
    if (id.model_number) {
      // Stored in the row before the run header is written, so the header shows the new model. A
      // model number such as "Unknown" becomes "UNKNOWN" in upper case and leaves the row as it
      // was.
      py::str model = pyglue::from_utf8(*id.model_number);
      if (takes_model_number(pyglue::utf8(model.attr("upper")()))) ap_.attr("model") = model;
    }

    // From here on append() has a path; a poll that fails earlier writes no run header.
    open_log_file();
    write_run_header(id);
    // The callbacks capture this object and conn by reference, so the run must not outlive this
    // call.
    CommandListRun run{
        g_,
        self_,
        conn,
        command_list::kApPollRules,
        [this](const std::string& piece) { append(piece); },
        [this](const std::string& shown) { return command_line(shown); },
        [this, &conn](const py::object& command, int read_timeout) {
          return send(conn, command, read_timeout);
        },
        [this, &conn](const py::object& command) { return transfer(conn, command); }};
    for (py::handle entry : cmds_) {
      // Tested before each entry, the first included, so a shutdown lets the entry in progress
      // finish and skips the rest.
      if (shutdown_requested(self_)) {
        return status(ap_.attr("model"), messages::poll_cancelled());
      }
      run_entry(run, entry);
    }
    // Still inside the try of run(): an ordinary error while disconnecting turns the poll into a
    // "Fail: " status although the commands have run.
    conn.attr("disconnect")();
    std::optional<std::string_view> reported = reported_model(id);
    // The PID wins over the row here. With PID "X1-B" and model number "X1", the tuple reports
    // "X1-B" while the row keeps "X1".
    py::object model_seen =
        reported ? py::object(pyglue::from_utf8(*reported)) : py::object(ap_.attr("model"));
    return status(model_seen, messages::poll_succeeded());
  }

  /// Paging off; the short form is tried when the long one fails, and its failure is ignored.
  void paging_off(py::handle conn) const {
    try {
      send(conn, kPagingOff, kPagingReadTimeout);
    } catch (py::error_already_set& e) {
      if (!is_ordinary(e)) throw;
      ignoring_ordinary_errors([&] { send(conn, kPagingOffShort, kPagingReadTimeout); });
    }
  }

  // The AP's name is made safe by _safe_filename, the device label by log_file_name(). With drive
  // letters, label "a:b" and stem "x" give "a_b_x.log" in data_dir.
  void open_log_file() {
    py::object os = global(g_, "os");
    py::object os_name = os.attr("name");
    std::optional<std::string> os_name_text = text_if_str(os_name);
    // An os.name that is not a string counts as having no drive letters.
    bool drive_letters = os_name_text && has_drive_letters(*os_name_text);
    std::string safe_name = text_form(global(g_, "_safe_filename")(ap_.attr("name")));
    std::string name = log_file_name(pyglue::utf8(device_), safe_name, drive_letters);
    log_path_ = os.attr("path").attr("join")(self_.attr("data_dir"), pyglue::from_utf8(name));
  }

  void write_run_header(const ApIdentity& id) const {
    std::string timestamp = run_timestamp(g_);
    std::string device = text_form(device_), hostname = text_form(ap_.attr("name"));
    std::string model = text_form(ap_.attr("model")), ip = text_form(ap_.attr("ip"));
    append(ap_run_header(timestamp, device, hostname, model, ip, id));
  }

  std::string command_line(const std::string& shown) const {
    std::string stamp =
        text_form(global(g_, "datetime").attr("now")().attr("strftime")(kCommandStampFormat));
    std::string ip = text_form(ap_.attr("ip"));
    return messages::ap_command_line(stamp, ip, text_form(ap_.attr("name")), shown);
  }

  /// A file transfer, run interactively with the file server's login; its result line is
  /// written before its output.
  py::object transfer(py::handle conn, const py::object& command) const {
    // The login is read anew for each transfer, with kNoFileServerLogin standing in for a missing
    // key.
    py::object ini = self_.attr("ini");
    py::object user = ini.attr("get")(kFileServerSection, kFileServerUserKey, kNoFileServerLogin);
    py::object password =
        ini.attr("get")(kFileServerSection, kFileServerPasswordKey, kNoFileServerLogin);
    py::object output = self_.attr("run_command_interactive")(
        conn, command, py::arg("ftp_user") = user, py::arg("ftp_pass") = password);
    // Only the record uses the trimmed text; the caller gets the output as it came.
    std::string trimmed = require_text(output.attr("strip")(), kTransferOutputName);
    append(transfer_record(trimmed, pyglue::python_unicode_db()));
    return output;
  }

  py::dict g_;
  py::object self_, idx_, ap_, device_, cmds_;
  // Null until open_log_file() has run.
  py::object log_path_;
};

}  // namespace

void bind_ap_poll(const ModuleContext& ctx, py::dict& ns) {
  // The function keeps its own reference to the module globals and builds a new PollOneAp for each
  // call, so polls on different threads share no log path.
  ns["_poll_one_ap"] = ctx.method(
      "SweepCore",
      {"_poll_one_ap",
       {pyglue::arg("self"), pyglue::arg("idx", Kind::integer), pyglue::annotated("ap", "ApRow"),
        pyglue::arg("device", Kind::str), pyglue::arg("cmds", Kind::list, "List[str]")},
       std::nullopt,
       [g = ctx.globals](Args& a) { return PollOneAp(g, a).run(); }});
}

}  // namespace sweep

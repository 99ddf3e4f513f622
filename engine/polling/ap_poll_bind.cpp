// engine/polling/ap_poll_bind.cpp: _poll_one_ap, the whole poll of one AP on a worker thread:
// connect, identify, write the run header, run the command list into the AP's log file.
#include <optional>

#include "engine/frame/ordinary_error.h"
#include "engine/module_bind.h"
#include "engine/polling/ap_identity.h"
#include "engine/polling/ap_log.h"
#include "engine/polling/command_text.h"
#include "engine/polling/interactive.h"
#include "engine/polling/password_mask.h"
#include "engine/polling/py_values.h"
#include "engine/polling/special_commands_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

constexpr int kConnectAttempts = 3;

/// What re.search needs of a command's output: text (the runtime's error otherwise).
std::string searchable(py::handle output) {
  if (!PyUnicode_Check(output.ptr())) {
    PyErr_Format(PyExc_TypeError, "expected string or bytes-like object, got '%s'",
                 Py_TYPE(output.ptr())->tp_name);
    throw py::error_already_set();
  }
  return pyglue::utf8(output);
}

py::str from_view(std::string_view text) { return pyglue::from_utf8(std::string(text)); }

class ApPoll {
 public:
  ApPoll(py::dict g, Args& a)
      : g_(std::move(g)), self_(a[0]), idx_(a[1]), ap_(a[2]), device_(a[3]), cmds_(a[4]) {}

  /// The status tuple; any ordinary error of the poll becomes a "Fail: " status.
  py::object run() {
    try {
      return poll();
    } catch (py::error_already_set& e) {
      if (!is_ordinary(e)) throw;
      return status(ap_.attr("model"), py::str("Fail: ") + py::str(e.value()));
    }
  }

 private:
  py::object status(py::object model, py::object text) const {
    return py::make_tuple(idx_, ap_.attr("ip"), model, text);
  }

  void log(py::object line) const { self_.attr("_log")(line); }
  void append(const std::string& piece) const {
    global(g_, "_safe_write_append")(log_path_, pyglue::from_utf8(piece));
  }
  void sleep(py::object seconds) const { global(g_, "time").attr("sleep")(seconds); }
  py::object send(py::handle conn, const char* command, int read_timeout) const {
    return self_.attr("_ap_send_command")(conn, command, read_timeout);
  }
  py::object now() const { return global(g_, "datetime").attr("now")(); }

  py::object poll() {
    log(py::str("[AP] (") + py::str(idx_ + py::int_(1)) + py::str(") Connecting ") +
        py::str(ap_.attr("ip")) + py::str(" (") + py::str(ap_.attr("name")) + py::str(") ") +
        py::str(ap_.attr("model")) + py::str(" ..."));
    if (!truthy(global(g_, "ssh_port_open")(ap_.attr("ip"), py::arg("timeout") = 5))) {
      log(py::str("[AP] ") + py::str(ap_.attr("ip")) +
          py::str(" SSH check slow, trying anyway..."));
    }
    py::object params = self_.attr("_ap_connect_params")(ap_.attr("ip"), ap_.attr("model"));
    py::object conn = connect(params);
    if (conn.is_none())
      return status(ap_.attr("model"), py::str("Fail: Connection retries exhausted"));
    self_.attr("_open_sessions").attr("append")(conn);
    conn.attr("enable")();
    paging_off(conn);

    const auto& db = pyglue::python_unicode_db();
    std::string inventory = searchable(send(conn, "show inventory", 120));
    std::optional<std::string_view> serial = find_serial_number(inventory, db);
    std::optional<std::string_view> pid = find_inventory_model(inventory, db);
    std::string version = searchable(send(conn, "show version", 120));
    std::optional<std::string_view> image = find_running_image(version, db);
    if (std::optional<std::string_view> number = find_model_number(version, db)) {
      py::str model = from_view(*number);
      if (!model.attr("upper")().equal(py::str("UNKNOWN"))) ap_.attr("model") = model;
    }

    open_log_file();
    std::string timestamp = text_form(now().attr("isoformat")());
    std::string device = text_form(device_), hostname = text_form(ap_.attr("name"));
    std::string model = text_form(ap_.attr("model")), ip = text_form(ap_.attr("ip"));
    append(run_header({timestamp, device, hostname, model, image.value_or("UNKNOWN"), ip,
                       serial.value_or("UNKNOWN")}));

    for (py::handle entry : cmds_) {
      if (truthy(self_.attr("_shutdown_event").attr("is_set")())) {
        return status(ap_.attr("model"), py::str("Cancelled"));
      }
      run_entry(conn, entry);
    }
    conn.attr("disconnect")();
    // Without a PID the row's model as it stands now, after the model-number update.
    py::object model_seen = pid ? py::object(from_view(*pid)) : py::object(ap_.attr("model"));
    return status(model_seen, py::str("Success"));
  }

  /// A session after at most three attempts, each failure followed by a 3-second pause; None
  /// when all failed.
  py::object connect(py::object params) const {
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
      try {
        py::object kwargs = builtin("dict")(params);  // a copy, as **params unpacks one
        PyObject* session =
            PyObject_Call(global(g_, "ConnectHandler").ptr(), py::tuple().ptr(), kwargs.ptr());
        if (!session) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(session);
      } catch (py::error_already_set& e) {
        if (!is_ordinary(e)) throw;
      }
      sleep(py::int_(3));
    }
    return py::none();
  }

  /// Paging off; the short form is tried when the long one fails, and its failure is ignored.
  void paging_off(py::handle conn) const {
    try {
      send(conn, "terminal length 0", 30);
    } catch (py::error_already_set& e) {
      if (!is_ordinary(e)) throw;
      ignoring_ordinary_errors([&] { send(conn, "term len 0", 30); });
    }
  }

  void open_log_file() {
    py::object os = global(g_, "os");
    bool drive_letters = py::object(os.attr("name")).equal(py::str("nt"));
    std::string safe_name = text_form(global(g_, "_safe_filename")(ap_.attr("name")));
    std::string name = log_file_name(pyglue::utf8(device_), safe_name, drive_letters);
    log_path_ = os.attr("path").attr("join")(self_.attr("data_dir"), pyglue::from_utf8(name));
  }

  void run_entry(py::handle conn, py::handle entry) {
    std::vector<py::object> classified = unpack(self_.attr("SpecialCmdCheck")(entry), 4);
    const py::object &is_special = classified[0], &command = classified[1];
    const py::object &needs_confirm = classified[2], &sleep_secs = classified[3];
    if (truthy(is_special) && sleep_secs > py::int_(0)) {
      log(py::str("[SLEEP] Waiting ") + py::str(sleep_secs) + py::str("s before next command..."));
      append(wait_block(text_form(sleep_secs)));
      sleep(sleep_secs);
      return;
    }
    if (command.is_none()) return;

    std::string sent = require_text(command, "command");
    std::string shown = shown_command(sent);
    std::string stamp = text_form(now().attr("strftime")("%Y-%m-%d %H:%M:%S"));
    log(pyglue::from_utf8(
        command_log_line(stamp, text_form(ap_.attr("ip")), text_form(ap_.attr("name")), shown)));
    append(command_header(shown));

    py::object output;
    if (is_transfer(sent)) {
      py::object ini = self_.attr("ini");
      py::object user = ini.attr("get")("FTP", "ftp_user", "");
      py::object password = ini.attr("get")("FTP", "ftp_pasw", "");
      output = self_.attr("run_command_interactive")(conn, command, py::arg("ftp_user") = user,
                                                     py::arg("ftp_pass") = password);
      std::string trimmed = require_text(output.attr("strip")(), "transfer output");
      append(transfer_result_piece(transfer_result(trimmed, pyglue::python_unicode_db())));
    } else if (truthy(needs_confirm)) {
      output = run_confirmed_command(g_, conn, command);
    } else {
      output = self_.attr("_ap_send_command")(conn, command, ordinary_read_timeout(sent));
    }
    append(output_piece(shown_output(sent, text_form(output))));
  }

  py::dict g_;
  py::object self_, idx_, ap_, device_, cmds_;
  py::object log_path_;
};

}  // namespace

void bind_ap_poll(const ModuleContext& ctx, py::dict& ns) {
  ns["_poll_one_ap"] = ctx.method(
      "SweepCore",
      {"_poll_one_ap",
       {pyglue::arg("self"), pyglue::arg("idx", Kind::integer), pyglue::annotated("ap", "ApRow"),
        pyglue::arg("device", Kind::str), pyglue::arg("cmds", Kind::list, "List[str]")},
       std::nullopt,
       [g = ctx.globals](Args& a) { return ApPoll(g, a).run(); }});
}

}  // namespace sweep

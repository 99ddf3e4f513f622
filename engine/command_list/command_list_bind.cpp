// engine/command_list/command_list_bind.cpp: the run of one command-list entry and the session
// it runs on.
#include "engine/command_list/command_list_bind.h"

#include "engine/command_list/password_mask.h"
#include "engine/command_list/special_commands.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "pyglue/errors_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

namespace cl = command_list;

/// The command of an entry as it is sent, as text: its text form, or the runtime's TypeError
/// where the caller takes text only.
std::string sent_text(const CommandListRun& run, const py::object& command) {
  return run.rules.command_must_be_text ? require_text(command, "command") : text_form(command);
}

py::object run_command(const CommandListRun& run, const py::object& command,
                       const py::object& needs_confirm, const std::string& sent) {
  switch (cl::how_to_run(run.rules, sent, [&] { return truthy(needs_confirm); })) {
    case cl::HowToRun::transfer:
      return run.transfer(command);
    case cl::HowToRun::confirmed:
      return run_confirmed_command(run.g, run.conn, command);
    case cl::HowToRun::send:
      break;
  }
  return run.send(command, cl::read_timeout(run.rules, sent));
}

py::object special_cmd_check(pyglue::Args& a) {
  py::object self = a[0];
  std::string entry = pyglue::utf8(a[1]);
  ClassifiedEntry classified = classify_entry(entry, pyglue::python_unicode_db());
  py::str text = pyglue::from_utf8(classified.text);
  // int() of a wait's digits: any Unicode decimal digits, leading zeros, no length limit of ours.
  bool wait = classified.kind == ClassifiedEntry::Kind::wait;
  py::object seconds = wait ? builtin("int")(text) : py::object(py::int_(0));
  SpecialCheck check = special_check(classified.kind, int64_in_range(seconds));
  if (check.rejected_wait) log_line(self, messages::invalid_sleep_value(text_form(seconds)));
  return py::make_tuple(check.special, check.gives_command ? py::object(text) : py::none(),
                        check.needs_confirm, check.gives_seconds ? seconds : py::int_(0));
}

/// The truth of `owner.name`; empty when the attribute is missing or None.
std::optional<bool> sign(py::handle owner, const char* name) {
  py::object value = py::getattr(owner, name, py::none());
  if (value.is_none()) return std::nullopt;
  return truthy(value);
}

}  // namespace

bool shutdown_requested(py::handle self) {
  return truthy(self.attr("_shutdown_event").attr("is_set")());
}

void sleep(const py::dict& g, py::handle seconds) { global(g, "time").attr("sleep")(seconds); }

py::object clock(const py::dict& g) { return global(g, "time").attr("time")(); }

void add_session_timeouts(py::dict& params) {
  for (const cl::SessionTimeout& timeout : cl::kSessionTimeouts) {
    params[timeout.keyword] = timeout.seconds;
  }
}

bool session_closed_by_device(py::handle conn) {
  // netmiko keeps the paramiko channel as `remote_conn`; it is None once the session was
  // disconnected on this side, which is not the device's doing: the next channel operation
  // reports that.
  py::object channel = py::getattr(conn, "remote_conn", py::none());
  if (channel.is_none()) return false;
  cl::ChannelSigns signs{sign(channel, "closed"), sign(channel, "eof_received"), std::nullopt};
  py::object transport = py::getattr(channel, "transport", py::none());
  if (!transport.is_none()) {
    py::object is_active = py::getattr(transport, "is_active", py::none());
    if (!is_active.is_none()) signs.transport_active = truthy(is_active());
  }
  return cl::closed_by_device(signs);
}

void raise_session_closed() {
  pyglue::raise(PyExc_ConnectionError, pyglue::from_utf8(messages::session_closed_by_device()));
}

void raise_session_closed(const py::error_already_set& cause) {
  pyglue::raise_from(PyExc_ConnectionError, pyglue::from_utf8(messages::session_closed_by_device()),
                     cause);
}

py::object open_session(const py::dict& g, const py::object& params) {
  for (int attempts = 0; cl::login_again(attempts); ++attempts) {
    try {
      py::object kwargs = builtin("dict")(params);  // a copy, as **params unpacks one
      PyObject* session =
          PyObject_Call(global(g, "ConnectHandler").ptr(), py::tuple().ptr(), kwargs.ptr());
      if (!session) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(session);
    } catch (py::error_already_set& e) {
      if (!is_ordinary(e)) throw;
    }
    sleep(g, py::int_(cl::kLoginPauseSeconds));
  }
  return py::none();
}

void run_entry(const CommandListRun& run, py::handle entry) {
  std::vector<py::object> classified = unpack(run.self.attr("SpecialCmdCheck")(entry), 4);
  const py::object &command = classified[1], &needs_confirm = classified[2];
  const py::object& seconds = classified[3];
  bool special = truthy(classified[0]);
  // The seconds are compared as the runtime compares them, and only for a special entry.
  bool positive_wait = special && seconds > py::int_(0);
  switch (cl::entry_step(run.rules, special, positive_wait, !command.is_none())) {
    case cl::EntryStep::wait: {
      std::string shown_seconds = text_form(seconds);
      log_line(run.self, messages::sleep_waiting(shown_seconds));
      run.append(cl::wait_block(shown_seconds));
      sleep(run.g, seconds);
      return;
    }
    case cl::EntryStep::skip:
      return;
    case cl::EntryStep::command:
      break;
  }
  // The command is sent as it is, but shown masked: the password of an SFTP password command, in
  // whatever spelling the device accepts, never reaches the log or the file, neither in the
  // command nor echoed in its output.
  std::string sent = sent_text(run, command);
  std::string shown = shown_command(sent);
  run.log_command(shown);
  run.append(cl::command_header(shown));
  py::object output = run_command(run, command, needs_confirm, sent);
  run.append(cl::output_piece(shown_output(sent, text_form(output))));
}

py::object run_confirmed_command(const py::dict& g, py::handle conn, py::handle command) {
  // A confirmed command prompts instead of returning to the prompt, so it is typed, answered
  // and read back after fixed pauses.
  conn.attr("write_channel")(command + pyglue::from_utf8(cl::kLineEnd));
  sleep(g, py::int_(cl::kConfirmPauseSeconds));
  conn.attr("write_channel")(pyglue::from_utf8(cl::kConfirmAnswer));
  sleep(g, py::int_(cl::kAnswerPauseSeconds));
  return conn.attr("read_channel")();
}

void bind_special_commands(const ModuleContext& ctx, py::dict& ns) {
  ns["SpecialCmdCheck"] =
      ctx.method("SweepCore", {"SpecialCmdCheck",
                               {pyglue::arg("self"), pyglue::arg("cmd", pyglue::Kind::str)},
                               std::nullopt,
                               special_cmd_check,
                               kSpecialCmdCheckDoc});
}

std::string run_timestamp(const py::dict& g) {
  return text_form(global(g, "datetime").attr("now")().attr("isoformat")());
}

}  // namespace sweep

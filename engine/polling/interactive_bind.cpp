// engine/polling/interactive_bind.cpp: run_command_interactive, one long prompting command (a
// file transfer, an image download) on the raw channel of an AP session; SpecialCmdCheck is bound
// beside it.
#include "engine/module_bind.h"
#include "engine/polling/command_text.h"
#include "engine/polling/interactive.h"
#include "engine/polling/password_mask.h"
#include "engine/polling/py_values.h"
#include "engine/polling/session_state_bind.h"
#include "engine/polling/special_commands_bind.h"
#include "pyglue/errors.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

/// The longest an interactive run may take, in seconds.
constexpr int kRunLimit = 3600;

struct InteractiveRun {
  py::object self, conn, ftp_user, ftp_pass;
  bool image_download = false;
  std::string buffer;  // UTF-8 of everything received since the start or the last answer
  // The password this run typed at a password prompt (UTF-8), masked wherever the device's text
  // is logged or returned after that: a device may echo it.
  std::string typed_password;

  /// Ends the run with RuntimeError("Shutdown requested") once the engine is shutting down.
  void stop_on_shutdown() const {
    if (truthy(self.attr("_shutdown_event").attr("is_set")())) {
      throw pyglue::RuntimeError("Shutdown requested");
    }
  }

  /// Reads the channel once, keeps the text and logs it (an image download logs only its first
  /// run of progress marks); false when nothing arrived.
  bool read_once() {
    py::object text = conn.attr("read_channel")();
    if (!truthy(text)) return false;
    if (!PyUnicode_Check(text.ptr())) {
      PyErr_Format(PyExc_TypeError, "can only concatenate str (not \"%s\") to str",
                   Py_TYPE(text.ptr())->tp_name);
      throw py::error_already_set();
    }
    std::string chunk = pyglue::utf8(text);
    buffer += chunk;
    std::string shown = masked_password(chunk, typed_password);
    if (!image_download) {
      self.attr("_log")(pyglue::from_utf8(shown));
    } else if (std::string_view run = first_progress_run(shown); !run.empty()) {
      self.attr("_log")(pyglue::from_utf8(std::string(run)));
    }
    return true;
  }

  /// Answers the prompt in the buffer, if there is one to answer; the buffer then starts afresh.
  bool answer_prompt() {
    PromptAnswer answer = prompt_to_answer(buffer, truthy(ftp_user), truthy(ftp_pass));
    if (answer == PromptAnswer::none) return false;
    py::object reply;
    if (answer == PromptAnswer::username) {
      reply = ftp_user + py::str("\n");
    } else if (answer == PromptAnswer::password) {
      reply = ftp_pass + py::str("\n");
      typed_password = pyglue::utf8(ftp_pass);
    } else {
      reply = py::str(std::string(fixed_answer(answer)));
    }
    conn.attr("write_channel")(reply);
    buffer.clear();
    return true;
  }

  bool completed() {
    if (has_completion_marker(buffer)) return true;
    py::object base_prompt = conn.attr("base_prompt");
    if (!PyUnicode_Check(base_prompt.ptr())) {
      // Let str.endswith decide (a tuple of prompts, or its own TypeError).
      py::str trimmed =
          pyglue::from_utf8(std::string(pyglue::text::strip(buffer, pyglue::python_unicode_db())));
      return truthy(trimmed.attr("endswith")(base_prompt));
    }
    return prompt_is_back(buffer, pyglue::utf8(base_prompt), pyglue::python_unicode_db());
  }
};

py::object py_run_command_interactive(const py::dict& g, Args& a) {
  InteractiveRun run{a[0], a[1], a[3], a[4], false, {}, {}};
  py::object cmd = a[2];
  py::object lowered = cmd.attr("lower")();
  run.image_download = PyUnicode_Check(lowered.ptr()) && is_image_download(pyglue::utf8(lowered));
  run.conn.attr("write_channel")(cmd + py::str("\n"));
  py::object start = global(g, "time").attr("time")();
  for (;;) {
    global(g, "time").attr("sleep")(1);
    // A disconnected session keeps answering reads with empty text, so a shutdown has to be
    // seen here or the run would go on until the time limit.
    run.stop_on_shutdown();
    // A closed session reads as empty text, not as an error, so an empty read has to ask the
    // channel whether the device is still there, or the run would wait out the time limit. A
    // shutdown that came meanwhile closed it on this side.
    if (!run.read_once() && session_closed_by_device(run.conn)) {
      run.stop_on_shutdown();
      raise_session_closed();
    }
    // The limit also holds for cycles that answer a prompt: a device that keeps prompting must
    // not keep the run alive past it.
    if (!run.answer_prompt() && run.completed()) break;
    py::object elapsed = global(g, "time").attr("time")() - start;
    if (elapsed > py::int_(kRunLimit)) throw pyglue::RuntimeError("Command timed out");
  }
  std::string shown = masked_password(run.buffer, run.typed_password);
  std::string_view message = result_message(shown, pyglue::python_unicode_db());
  run.self.attr("_log")(pyglue::from_utf8("[IMAGE DOWNLOAD] Result: " + std::string(message)));
  return pyglue::from_utf8(shown);
}

}  // namespace

void bind_interactive(const ModuleContext& ctx, py::dict& ns) {
  ns["run_command_interactive"] = ctx.method(
      "SweepCore", {"run_command_interactive",
                    {pyglue::arg("self"), pyglue::arg("conn"), pyglue::arg("cmd"),
                     pyglue::arg("ftp_user").defaults_to(py::none()),
                     pyglue::arg("ftp_pass").defaults_to(py::none())},
                    std::nullopt,
                    [g = ctx.globals](Args& a) { return py_run_command_interactive(g, a); }});
  bind_special_commands(ctx, ns);
}

}  // namespace sweep

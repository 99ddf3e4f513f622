// engine/polling/interactive_bind.cpp: run_command_interactive, one long prompting command (a
// file transfer, an image download) on the raw channel of an AP session.
#include "engine/command_list/command_list.h"
#include "engine/command_list/command_text.h"
#include "engine/command_list/password_mask.h"
#include "engine/engine_calls_bind.h"
#include "engine/frame/session_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "engine/polling/interactive.h"
#include "pyglue/errors_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

py::str line_end() { return pyglue::from_utf8(command_list::kLineEnd); }

struct InteractiveRun {
  py::object self, conn, ftp_user, ftp_pass;
  Transcript transcript;

  /// Ends the run with RuntimeError("Shutdown requested") once the engine is shutting down.
  void stop_on_shutdown() const {
    if (shutdown_requested(self)) {
      pyglue::raise(PyExc_RuntimeError, pyglue::from_utf8(messages::shutdown_requested()));
    }
  }

  /// Reads the channel once, keeps the text and logs what the log shows of it; false when
  /// nothing arrived.
  bool read_once() {
    py::object text = conn.attr("read_channel")();
    if (!truthy(text)) return false;
    std::string chunk = require_text(text, messages::read_not_text);
    if (std::optional<std::string> shown = transcript.receive(chunk)) {
      log_line(self, *shown);
    }
    return true;
  }

  /// Answers the prompt in what was received, if there is one to answer.
  bool answer_prompt() {
    PromptAnswer answer = transcript.answer(truthy(ftp_user), truthy(ftp_pass));
    py::object reply;
    switch (answer) {
      case PromptAnswer::none:
        return false;
      case PromptAnswer::username:
        reply = ftp_user + line_end();
        break;
      case PromptAnswer::password:
        reply = ftp_pass + line_end();
        transcript.typed_password(pyglue::utf8(ftp_pass));
        break;
      default:
        reply = pyglue::from_utf8(fixed_answer(answer));
    }
    conn.attr("write_channel")(reply);
    return true;
  }

  /// Whether the transfer has ended; the session's base prompt is read only when the device
  /// has not reported the end itself.
  bool completed() const {
    if (transcript.reports_completion()) return true;
    const pyexact::text::UnicodeDb& db = pyglue::python_unicode_db();
    py::object base_prompt = conn.attr("base_prompt");
    if (std::optional<std::string> prompt = text_if_str(base_prompt)) {
      return transcript.prompt_back(*prompt, db);
    }
    // Let str.endswith decide (a tuple of prompts, or its own TypeError).
    py::str trimmed = pyglue::from_utf8(transcript.trimmed(db));
    return truthy(trimmed.attr("endswith")(base_prompt));
  }
};

py::object run_command_interactive(const py::dict& g, Args& a) {
  py::object cmd = a[2];
  py::object lowered = cmd.attr("lower")();
  std::optional<std::string> lowered_text = text_if_str(lowered);
  bool image_download = lowered_text && is_image_download(*lowered_text);
  InteractiveRun run{a[0], a[1], a[3], a[4], Transcript(image_download)};
  run.conn.attr("write_channel")(cmd + line_end());
  py::object start = clock(g);
  for (;;) {
    sleep(g, py::int_(kReadPauseSeconds));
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
    stop_past_time_limit(py::cast<double>(py::float_(clock(g) - start)));
  }
  log_line(run.self, run.transcript.result_line(pyglue::python_unicode_db()));
  return pyglue::from_utf8(run.transcript.shown());
}

}  // namespace

void bind_interactive(const ModuleContext& ctx, py::dict& ns) {
  ns["run_command_interactive"] = ctx.method(
      "SweepCore", {"run_command_interactive",
                    {pyglue::arg("self"), pyglue::arg("conn"), pyglue::arg("cmd"),
                     pyglue::arg("ftp_user").defaults_to(py::none()),
                     pyglue::arg("ftp_pass").defaults_to(py::none())},
                    std::nullopt,
                    [g = ctx.globals](Args& a) { return run_command_interactive(g, a); }});
}

}  // namespace sweep

// engine/command_list/command_list_bind.cpp: the run of one command-list entry: the engine's
// answer for it read, its plan carried out.
#include "engine/command_list/command_list_bind.h"

#include "engine/engine_calls_bind.h"
#include "pyglue/errors_bind.h"

namespace sweep {
namespace {

namespace cl = command_list;
using command_list::EntryStep;

/// The command of an entry as it is sent, as text: its text form, or the runtime's TypeError
/// where the caller takes text only.
std::string sent_text(const CommandListRun& run, const py::object& command) {
  return run.rules.command_must_be_text ? require_text(command, "command") : text_form(command);
}

/// Types the confirmed `command` on `conn`, answers its prompt with "y" after fixed pauses and
/// returns what the channel holds.
py::object run_confirmed_command(const py::dict& g, py::handle conn, py::handle command) {
  // A confirmed command prompts instead of returning to the prompt, so it is typed, answered
  // and read back after fixed pauses.
  conn.attr("write_channel")(command + pyglue::from_utf8(cl::kLineEnd));
  sleep(g, py::int_(cl::kConfirmPauseSeconds));
  conn.attr("write_channel")(pyglue::from_utf8(cl::kConfirmAnswer));
  sleep(g, py::int_(cl::kAnswerPauseSeconds));
  return conn.attr("read_channel")();
}

py::object run_command(const CommandListRun& run, const cl::EntryPlan& plan,
                       const py::object& command) {
  switch (plan.how) {
    case cl::HowToRun::transfer:
      return run.transfer(command);
    case cl::HowToRun::confirmed:
      return run_confirmed_command(run.g, run.conn, command);
    case cl::HowToRun::send:
      break;
  }
  return run.send(command, plan.read_timeout);
}

}  // namespace

void run_entry(const CommandListRun& run, py::handle entry) {
  std::vector<py::object> answer = unpack(run.self.attr("SpecialCmdCheck")(entry), 4);
  const py::object &command = answer[1], &needs_confirm = answer[2], &seconds = answer[3];
  cl::EntryAnswer read;
  read.special = [&] { return truthy(answer[0]); };
  // The seconds are compared as the runtime compares them.
  read.positive_wait = [&] { return seconds > py::int_(0); };
  read.has_command = [&] { return !command.is_none(); };
  read.seconds = [&] { return text_form(seconds); };
  read.sent_command = [&] { return sent_text(run, command); };
  read.needs_confirm = [&] { return truthy(needs_confirm); };
  cl::EntryPlan plan = cl::plan_entry(run.rules, read, run.command_line);
  if (plan.step == EntryStep::skip) return;
  log_line(run.self, plan.log_line);
  run.append(plan.file_piece);
  if (plan.step == EntryStep::wait) {
    sleep(run.g, seconds);
    return;
  }
  py::object output = run_command(run, plan, command);
  run.append(cl::output_record(plan, text_form(output)));
}

}  // namespace sweep

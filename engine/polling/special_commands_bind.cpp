// engine/polling/special_commands_bind.cpp: SpecialCmdCheck, the classifier of command-list
// entries (waits, confirmed commands, plain commands).
#include "engine/polling/special_commands_bind.h"

#include "engine/polling/py_values.h"
#include "engine/polling/special_commands.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

constexpr int kConfirmPauseSeconds = 3;
constexpr int kAnswerPauseSeconds = 2;

constexpr const char* kDoc =
    "\n        Checks for special command signatures.\n"
    "        Returns: (is_special, actual_cmd, needs_confirm, sleep_secs)\n"
    "\n"
    "        Signatures handled:\n"
    "          1. sleep_N  \xe2\x86\x92 sleep for N seconds  e.g. sleep_5\n"
    "          2. %cmd%    \xe2\x86\x92 send cmd + inject 'y' confirmation  e.g. %reload%\n"
    "        ";

py::object py_special_cmd_check(Args& a) {
  py::object self = a[0];
  std::string entry = pyglue::utf8(a[1]);
  ClassifiedEntry classified = classify_entry(entry, pyglue::python_unicode_db());
  py::str text = pyglue::from_utf8(std::string(classified.text));
  switch (classified.kind) {
    case ClassifiedEntry::Kind::wait: {
      // int() of the digits: any Unicode decimal digits, leading zeros, no length limit of ours.
      py::object seconds = builtin("int")(text);
      if (seconds > py::int_(kLongestWait)) {
        self.attr("_log")(py::str("[SLEEP] *** Invalid sleep value: ") + py::str(seconds) +
                          py::str("s. Maximum allowed is 3600s (1 hour). Command skipped."));
        return py::make_tuple(true, py::none(), false, 0);
      }
      return py::make_tuple(true, py::none(), false, seconds);
    }
    case ClassifiedEntry::Kind::confirmed:
      return py::make_tuple(true, text, true, 0);
    case ClassifiedEntry::Kind::plain:
      break;
  }
  return py::make_tuple(false, text, false, 0);
}

}  // namespace

py::object run_confirmed_command(const py::dict& g, py::handle conn, py::handle command) {
  // A confirmed command prompts instead of returning to the prompt, so it is typed, answered
  // and read back after fixed pauses.
  conn.attr("write_channel")(command + py::str("\n"));
  global(g, "time").attr("sleep")(kConfirmPauseSeconds);
  conn.attr("write_channel")("y\n");
  global(g, "time").attr("sleep")(kAnswerPauseSeconds);
  return conn.attr("read_channel")();
}

void bind_special_commands(const ModuleContext& ctx, py::dict& ns) {
  ns["SpecialCmdCheck"] =
      ctx.method("SweepCore", {"SpecialCmdCheck",
                               {pyglue::arg("self"), pyglue::arg("cmd", Kind::str)},
                               std::nullopt,
                               py_special_cmd_check,
                               kDoc});
}

}  // namespace sweep

// engine/command_list/special_commands_bind.cpp: SpecialCmdCheck, the engine's classifier of
// command-list entries (waits, confirmed commands, plain commands).
#include "engine/command_list/special_commands.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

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

}  // namespace

void bind_special_commands(const ModuleContext& ctx, py::dict& ns) {
  ns["SpecialCmdCheck"] =
      ctx.method("SweepCore", {"SpecialCmdCheck",
                               {pyglue::arg("self"), pyglue::arg("cmd", pyglue::Kind::str)},
                               std::nullopt,
                               special_cmd_check,
                               kSpecialCmdCheckDoc});
}

}  // namespace sweep

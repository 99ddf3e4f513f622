// tests/native/polling_probe.cpp: exposes the pure rules of the command-list runs, the AP polls
// and the poller to the tests, as the submodule `polling`.
#include <pybind11/stl.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/command_list/command_list.h"
#include "engine/command_list/password_mask.h"
#include "engine/command_list/sftp_password_command.h"
#include "engine/command_list/special_commands.h"
#include "engine/messages.h"
#include "engine/polling/ap_poll.h"
#include "engine/polling/interactive.h"
#include "engine/polling/poller.h"
#include "pyglue/function_bind.h"
#include "tests/native/probes_bind.h"

namespace probes {
namespace {

namespace py = pybind11;
namespace cl = sweep::command_list;
using pyglue::from_utf8;
using pyglue::utf8;

/// The rules of a caller named "controller" or "ap".
const cl::CallerRules& rules(const std::string& caller) {
  // The match is exact and case-sensitive. The result refers to a shared constant, so nothing is
  // copied; any other name throws, which pybind11 reports as a ValueError.
  if (caller == "controller") return cl::kControllerRules;
  if (caller == "ap") return cl::kApPollRules;
  throw std::invalid_argument("caller must be 'controller' or 'ap'");
}

// There is no default label, so a compiler that checks enum switches can point at a newly added
// step. The `command` case leaves the switch for the final return, which gives a result on each
// path.
const char* step_name(cl::EntryStep step) {
  switch (step) {
    case cl::EntryStep::wait:
      return "wait";
    case cl::EntryStep::skip:
      return "skip";
    case cl::EntryStep::command:
      break;
  }
  return "command";
}

// The names are indexed by the enumerator's number, so their order must follow the declaration of
// PromptAnswer and the number must lie between 0 and 4. A new enumerator needs its name here too.
const char* answer_name(sweep::PromptAnswer answer) {
  static const char* const kNames[] = {"none", "username", "password", "confirm", "yes_no"};
  return kNames[static_cast<int>(answer)];
}

// None stays an empty optional, distinct from an empty str, which becomes an empty string.
std::optional<std::string> text(const std::optional<py::str>& value) {
  if (!value) return std::nullopt;
  return utf8(*value);
}

}  // namespace

void bind_polling_probe(py::module_& root) {
  py::module_ m = root.def_submodule("polling");
  m.def("entry_step", [](const std::string& caller, bool special, bool positive, bool command) {
    return step_name(cl::entry_step(rules(caller), special, positive, command));
  });
  m.def("runs_interactively", [](const std::string& caller, py::str command) {
    return cl::runs_interactively(rules(caller), utf8(command));
  });
  m.def("read_timeout", [](const std::string& caller, py::str command) {
    return cl::read_timeout(rules(caller), utf8(command));
  });
  m.def("login_again", &cl::login_again);
  // One Progress object counts through all the steps, so each reported value depends on the calls
  // before it. A total of 3 with 3 steps reports 33, 66 and 100.
  m.def("progress_steps", [](std::int64_t total, int steps) {
    cl::Progress progress(total);
    std::vector<std::int64_t> reported;
    // A negative `steps` cast to size_t would ask for an enormous reservation and throw. With 0
    // instead, the loop below does not run and the result is an empty list.
    reported.reserve(steps > 0 ? static_cast<std::size_t>(steps) : 0);
    for (int i = 0; i < steps; ++i) reported.push_back(progress.step());
    return reported;
  });
  m.def("result_counter", &sweep::result_counter);
  m.def("progress_percent", &cl::progress_percent);
  m.def("run_header",
        [](py::str timestamp, py::str device, py::str hostname, py::str model, py::str version,
           std::optional<py::str> ip, std::optional<py::str> serial) {
          // These named strings live until the header text has been built, so the header can refer
          // to them without owning its text.
          std::string t = utf8(timestamp), d = utf8(device), h = utf8(hostname), mo = utf8(model);
          std::string v = utf8(version);
          std::optional<std::string> i = text(ip), s = text(serial);
          cl::RunHeader header{t, d, h, mo, v};
          // Address and serial are set independently of each other. One that is None keeps the
          // header's default, so each combination can be tested.
          if (i) header.ip = *i;
          if (s) header.serial = *s;
          return from_utf8(cl::run_header(header));
        });
  m.def("ap_run_header", [](py::str version_output, std::optional<py::str> inventory) {
    // A missing inventory is passed on as empty text. identify_ap takes the inventory first and
    // the version second, the reverse of the Python arguments.
    std::string version = utf8(version_output), inv = inventory ? utf8(*inventory) : "";
    sweep::ApIdentity id = sweep::identify_ap(inv, version, pyglue::python_unicode_db());
    // The other header values are fixed, so the result varies just with the identity found in the
    // two outputs.
    return from_utf8(sweep::ap_run_header("T", "D", "AP1", "C9120", "10.0.0.5", id));
  });
  m.def("transfer_record", [](py::str output) {
    return from_utf8(sweep::transfer_record(utf8(output), pyglue::python_unicode_db()));
  });
  m.def("special_check", [](const std::string& kind, std::optional<std::int64_t> seconds) {
    using Kind = sweep::ClassifiedEntry::Kind;
    // Unlike an unknown caller name, an unknown kind is no error: any text other than "wait" and
    // "confirmed" counts as plain.
    Kind k = kind == "wait" ? Kind::wait : kind == "confirmed" ? Kind::confirmed : Kind::plain;
    sweep::SpecialCheck c = sweep::special_check(k, seconds);
    return py::make_tuple(c.special, c.gives_command, c.needs_confirm, c.gives_seconds,
                          c.rejected_wait);
  });
  // An interactive run fed `chunks`, with a user name and the password `password` to give: for
  // each chunk what the log shows of it, the prompt answered and whether the device reported the
  // end; then what the run returns and the result line it logs.
  m.def("transcript", [](bool image_download, std::vector<py::str> chunks, py::str password) {
    // One transcript takes all the chunks, so a chunk is judged in the light of those before it.
    // The calls for a chunk keep their order: receive, then answer, then the typed password where
    // one is due.
    sweep::Transcript transcript(image_download);
    py::list steps;
    for (const py::str& chunk : chunks) {
      std::optional<std::string> shown = transcript.receive(utf8(chunk));
      // Asked once per chunk and kept, since the value is needed twice: to decide about the
      // password and to report the step.
      sweep::PromptAnswer answer = transcript.answer(true, true);
      // The password reaches the transcript after a password prompt and before the next chunk is
      // received.
      if (answer == sweep::PromptAnswer::password) transcript.typed_password(utf8(password));
      steps.append(py::make_tuple(shown ? py::object(from_utf8(*shown)) : py::none(),
                                  answer_name(answer), transcript.reports_completion()));
    }
    // Read after the last chunk, so both texts cover the whole run. Without chunks, `steps` is
    // empty and they describe a run that received nothing.
    return py::make_tuple(steps, from_utf8(transcript.shown()),
                          from_utf8(transcript.result_line(pyglue::python_unicode_db())));
  });
  m.def("rejects_wait", &sweep::rejects_wait);
  m.def("run_time_exceeded", &sweep::run_time_exceeded);
  m.def("takes_model_number", [](py::str upper) { return sweep::takes_model_number(utf8(upper)); });
  m.def("has_drive_letters", [](py::str name) { return sweep::has_drive_letters(utf8(name)); });
  m.def("exact_worker_count", &sweep::exact_worker_count);
  m.def("is_image_download_mode", [](std::optional<py::str> mode) {
    // Holds the text while the string view made from it is in use; None goes on as an empty
    // optional.
    std::optional<std::string> t = text(mode);
    return sweep::is_image_download_mode(t ? std::optional<std::string_view>(*t) : std::nullopt);
  });
  m.def("is_success_status",
        [](py::str lowered) { return sweep::is_success_status(utf8(lowered)); });
  m.def("names_a_row", &sweep::names_a_row);
  // An SFTP password command as (what is shown before the mask, the password), or None.
  m.def("sftp_password_command", [](py::str command) -> py::object {
    // Needed after the call to cut out the shown part. `shown_up_to` counts bytes of the UTF-8
    // form, not characters: a value of 5 shows bytes 0 to 4.
    std::string text = utf8(command);
    std::optional<sweep::SftpPasswordCommand> found = sweep::sftp_password_command(text);
    if (!found) return py::none();
    return py::make_tuple(from_utf8(text.substr(0, found->shown_up_to)),
                          from_utf8(std::string(found->password)));
  });
  m.def("shown_command",
        [](py::str command) { return from_utf8(sweep::shown_command(utf8(command))); });
  m.def("shown_output", [](py::str command, py::str output) {
    return from_utf8(sweep::shown_output(utf8(command), utf8(output)));
  });
  m.def("ap_command_line", [](py::str stamp, py::str ip, py::str name, py::str command) {
    return from_utf8(
        sweep::messages::ap_command_line(utf8(stamp), utf8(ip), utf8(name), utf8(command)));
  });
}

}  // namespace probes

// engine/engine_object_bind.cpp: the engine object: its run folder, configuration store, log and
// progress outlets, and shutdown.
#include <memory>
#include <optional>

#include "engine/engine_object.h"
#include "engine/frame/paths_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

constexpr const char* kOwner = "SweepCore";

/// The numbers of the run folders already in `date_dir`, as str(int()) writes them: RUN3 gives
/// "3"; a name whose rest int() refuses is skipped.
std::vector<std::string> existing_run_numbers(const py::dict& g, const py::object& date_dir) {
  std::vector<std::string> numbers;
  py::object int_type = builtin("int");
  for (py::handle name : global(g, "os").attr("listdir")(date_dir)) {
    if (!py::bool_(date_dir.attr("__truediv__")(name).attr("is_dir")())) continue;
    std::optional<std::string> text = run_number_text(pyglue::utf8(name));
    if (!text) continue;
    ignoring_ordinary_errors(
        [&] { numbers.push_back(text_form(int_type(pyglue::from_utf8(*text)))); });
  }
  return numbers;
}

/// Creates the next run folder exclusively, trying each of `ids` until one is free. Gives the
/// folder's run id.
py::str create_run_folder(const py::object& date_dir, RunIds ids, py::object& run_dir) {
  py::object file_exists = builtin("FileExistsError");
  for (;;) {
    py::str id = pyglue::from_utf8(ids.next());
    run_dir = date_dir.attr("__truediv__")(id);
    try {
      run_dir.attr("mkdir")(py::arg("parents") = true, py::arg("exist_ok") = false);
      return id;
    } catch (py::error_already_set& e) {
      if (!e.matches(file_exists)) throw;
    }
  }
}

py::object init(const py::dict& g, Args& a) {
  py::object self = a[0];
  global(g, "os").attr("makedirs")(global(g, "CONFD"), py::arg("exist_ok") = true);
  py::object date_dir = make_today_folder(g);
  py::object run_dir;
  self.attr("run_id") =
      create_run_folder(date_dir, RunIds(existing_run_numbers(g, date_dir)), run_dir);
  py::str data_dir(run_dir);
  self.attr("data_dir") = data_dir;
  py::str ini_path(global(g, "Path")(global(g, "CONFD")) / pyglue::from_utf8(kConfigFileName));
  self.attr("ini") = global(g, "IniStore")(ini_path);
  self.attr("log_cb") = a[1];
  self.attr("progress_cb") = a[2];
  self.attr("ap_update_cb") = a[3];
  const std::string data_dir_text = pyglue::utf8(data_dir);
  log_line(self, messages::using_data_directory(data_dir_text));
  self.attr("success") = 0;
  self.attr("failed") = 0;
  self.attr("_shutdown_event") = global(g, "threading").attr("Event")();
  self.attr("executor") = py::none();
  self.attr("_open_sessions") = py::list();
  self.attr("operation") = pyglue::from_utf8(kInitialOperation);
  self.attr("workflow") = pyglue::from_utf8(kInitialWorkflow);
  py::object print = builtin("print");
  print(pyglue::from_utf8(messages::debug_data_dir(data_dir_text)));
  print(pyglue::from_utf8(messages::debug_base_dir(text_form(global(g, "BASE_DIR")))));
  return py::none();
}

py::object log(Args& a) {
  py::object cb = a[0].attr("log_cb");
  if (py::bool_(cb)) {
    cb(a[1]);
  } else {
    builtin("print")(a[1]);
  }
  return py::none();
}

py::object progress(Args& a) {
  py::object cb = a[0].attr("progress_cb");
  if (py::bool_(cb)) cb(a[1]);
  return py::none();
}

/// Disconnects one session, or closes it when disconnect() fails; ordinary errors are ignored.
void end_session(py::handle session) {
  try {
    session.attr("disconnect")();
  } catch (py::error_already_set& e) {
    if (!is_ordinary(e)) throw;
    ignoring_ordinary_errors([&] { session.attr("close")(); });
  }
}

/// Ends every session, side by side on session_ending_threads() threads, or on this one.
void end_sessions(const py::dict& g, std::vector<py::object> sessions) {
  const std::size_t thread_count = session_ending_threads(sessions.size());
  if (!thread_count) {  // none: on this thread
    for (const py::object& session : sessions) end_session(session);
    return;
  }
  // Only an error that is not ordinary leaves end_session(); its thread stops there.
  auto shared = std::make_shared<SharedWork>(sessions.size());
  py::cpp_function work([shared, sessions] {
    while (std::optional<std::size_t> i = shared->take()) {
      try {
        end_session(sessions[*i]);
      } catch (py::error_already_set&) {
        shared->fail(std::current_exception());
        return;
      }
    }
  });
  std::vector<py::object> threads;
  py::object thread_type = global(g, "threading").attr("Thread");
  for (std::size_t k = 0; k < thread_count; ++k) {
    threads.push_back(thread_type(py::arg("target") = work, py::arg("daemon") = true));
    threads.back().attr("start")();
  }
  for (const py::object& thread : threads) thread.attr("join")();
  if (std::exception_ptr failure = shared->first_failure()) std::rethrow_exception(failure);
}

py::object shutdown(const py::dict& g, Args& a) {
  py::object self = a[0];
  ignoring_ordinary_errors([&] { self.attr("_shutdown_event").attr("set")(); });
  ignoring_ordinary_errors([&] {
    py::object executor = py::getattr(self, "executor", py::none());
    if (!executor.is_none()) executor.attr("shutdown")(py::arg("wait") = false);
  });
  // The registry as it stands now: a session that a worker appends later is not ended here.
  std::vector<py::object> sessions;
  ignoring_ordinary_errors([&] {
    py::object registered = py::getattr(self, "_open_sessions", py::none());
    if (!py::bool_(registered)) return;
    for (py::handle session : registered)
      sessions.push_back(py::reinterpret_borrow<py::object>(session));
  });
  end_sessions(g, std::move(sessions));
  return py::none();
}

}  // namespace

void bind_engine_object(const ModuleContext& ctx, py::dict& ns) {
  auto self = [] { return pyglue::arg("self"); };
  auto callback = [](const char* name, const char* annotation) {
    return pyglue::annotated(name, annotation).defaults_to(py::none());
  };
  auto add = [&](pyglue::Def def) { ctx.add_method(ns, kOwner, std::move(def)); };
  add({"__init__",
       {self(), callback("log_cb", "Optional[Callable[[str], None]]"),
        callback("progress_cb", "Optional[Callable[[int], None]]"),
        callback("ap_update_cb", "Optional[Callable[[int, str, str, str, str], None]]")},
       std::nullopt,
       ctx.with_globals(init)});
  add({"_log", {self(), pyglue::arg("msg", Kind::str)}, std::nullopt, log});
  add({"_progress", {self(), pyglue::arg("pct", Kind::integer)}, std::nullopt, progress});
  add({"shutdown", {self()}, std::nullopt, ctx.with_globals(shutdown)});
}

}  // namespace sweep

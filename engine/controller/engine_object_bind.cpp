// engine/controller/engine_object_bind.cpp: the engine object: its run folder, configuration
// store, log and progress outlets, and shutdown.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/frame/ordinary_error.h"
#include "engine/module_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

constexpr const char* kOwner = "SweepCore";

py::object kw_mkdir(py::object path) {
  return path.attr("mkdir")(py::arg("parents") = true, py::arg("exist_ok") = true);
}

/// The numbers of the run folders already in `date_dir` (RUN3 -> 3; unconvertible names skipped).
std::vector<py::object> existing_run_numbers(const py::dict& g, py::object date_dir) {
  std::vector<py::object> numbers;
  py::object int_type = py::module_::import("builtins").attr("int");
  for (py::handle name : global(g, "os").attr("listdir")(date_dir)) {
    py::str text = py::reinterpret_borrow<py::str>(name);
    if (!py::bool_(date_dir.attr("__truediv__")(text).attr("is_dir")())) continue;
    if (!py::bool_(text.attr("startswith")("RUN"))) continue;
    try {
      numbers.push_back(int_type(text.attr("replace")("RUN", "")));
    } catch (py::error_already_set& e) {
      if (!is_ordinary(e)) throw;
    }
  }
  return numbers;
}

/// Creates the next run folder exclusively: when another engine took a number a moment earlier
/// (or a file carries the name), the next number is tried.
py::object create_run_folder(py::object date_dir, py::object number, py::object& run_id) {
  py::object file_exists = py::module_::import("builtins").attr("FileExistsError");
  for (;;) {
    run_id = py::str("RUN") + py::str(number);
    py::object run_dir = date_dir.attr("__truediv__")(run_id);
    try {
      run_dir.attr("mkdir")(py::arg("parents") = true, py::arg("exist_ok") = false);
      return run_dir;
    } catch (py::error_already_set& e) {
      if (!e.matches(file_exists)) throw;
    }
    number = number + py::int_(1);
  }
}

py::object init(const py::dict& g, Args& a) {
  py::object self = a[0];
  py::object os = global(g, "os");
  os.attr("makedirs")(global(g, "CONFD"), py::arg("exist_ok") = true);
  py::object now = global(g, "datetime").attr("now")();
  py::object fmt = py::module_::import("builtins").attr("format");
  py::object date_dir = global(g, "Path")(global(g, "DATA_ROOT"))
                            .attr("__truediv__")(fmt(now.attr("year"), "04d"))
                            .attr("__truediv__")(fmt(now.attr("month"), "02d"))
                            .attr("__truediv__")(fmt(now.attr("day"), "02d"));
  kw_mkdir(date_dir);

  std::vector<py::object> numbers = existing_run_numbers(g, date_dir);
  py::object next = py::int_(1);
  if (!numbers.empty()) {
    py::object largest = numbers.front();
    for (const py::object& n : numbers) {
      if (n > largest) largest = n;
    }
    next = largest + py::int_(1);
  }
  py::object run_id;
  py::object run_dir = create_run_folder(date_dir, next, run_id);
  py::str data_dir(run_dir);
  self.attr("run_id") = run_id;
  self.attr("data_dir") = data_dir;
  py::str ini_path(global(g, "Path")(global(g, "CONFD")).attr("__truediv__")("config.ini"));
  self.attr("ini") = global(g, "IniStore")(ini_path);
  self.attr("log_cb") = a[1];
  self.attr("progress_cb") = a[2];
  self.attr("ap_update_cb") = a[3];
  self.attr("_log")(py::str("[ENGINE] Using data directory: ") + data_dir);
  self.attr("success") = 0;
  self.attr("failed") = 0;
  self.attr("_shutdown_event") = global(g, "threading").attr("Event")();
  self.attr("executor") = py::none();
  self.attr("_open_sessions") = py::list();
  self.attr("operation") = "WLC & AP";
  self.attr("workflow") = "";
  py::object print = py::module_::import("builtins").attr("print");
  print("DEBUG DATA DIR:", data_dir);
  print("DEBUG BASE DIR:", py::str(global(g, "BASE_DIR")));
  return py::none();
}

py::object log(Args& a) {
  py::object cb = a[0].attr("log_cb");
  if (py::bool_(cb)) {
    cb(a[1]);
  } else {
    py::module_::import("builtins").attr("print")(a[1]);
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

/// The sessions handed out one at a time to the threads that end them, and the first error
/// that is not ordinary, which the caller raises once every thread is done.
struct SessionQueue {
  std::vector<py::object> sessions;
  std::atomic<std::size_t> next{0};
  std::mutex failure_lock;
  std::optional<py::error_already_set> failure;
};

/// How many sessions are ended at once.
constexpr std::size_t kEndingThreads = 32;

/// Ends every session. A netmiko disconnect() waits up to about 10 seconds for a prompt when a
/// worker is reading on the same session, so one session after the other a shutdown could hang
/// the host for minutes; several threads bound it to about one such wait.
void end_sessions(const py::dict& g, std::vector<py::object> sessions) {
  if (sessions.size() <= 1) {
    for (const py::object& session : sessions) end_session(session);
    return;
  }
  auto queue = std::make_shared<SessionQueue>();
  queue->sessions = std::move(sessions);
  py::cpp_function work([queue] {
    for (std::size_t i; (i = queue->next++) < queue->sessions.size();) {
      try {
        end_session(queue->sessions[i]);
      } catch (py::error_already_set& e) {
        std::lock_guard<std::mutex> hold(queue->failure_lock);
        if (!queue->failure) queue->failure = e;
        return;
      }
    }
  });
  std::vector<py::object> threads;
  py::object thread_type = global(g, "threading").attr("Thread");
  for (std::size_t k = 0; k < std::min(kEndingThreads, queue->sessions.size()); ++k) {
    threads.push_back(thread_type(py::arg("target") = work, py::arg("daemon") = true));
    threads.back().attr("start")();
  }
  for (const py::object& thread : threads) thread.attr("join")();
  if (queue->failure) throw *queue->failure;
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
  ns["__init__"] = ctx.method(
      kOwner,
      {"__init__",
       {pyglue::arg("self"),
        pyglue::annotated("log_cb", "Optional[Callable[[str], None]]").defaults_to(py::none()),
        pyglue::annotated("progress_cb", "Optional[Callable[[int], None]]").defaults_to(py::none()),
        pyglue::annotated("ap_update_cb", "Optional[Callable[[int, str, str, str, str], None]]")
            .defaults_to(py::none())},
       std::nullopt,
       [g = ctx.globals](Args& a) { return sweep::init(g, a); }});
  ns["_log"] = ctx.method(
      kOwner, {"_log", {pyglue::arg("self"), pyglue::arg("msg", Kind::str)}, std::nullopt, log});
  ns["_progress"] = ctx.method(kOwner, {"_progress",
                                        {pyglue::arg("self"), pyglue::arg("pct", Kind::integer)},
                                        std::nullopt,
                                        progress});
  ns["shutdown"] = ctx.method(
      kOwner, {"shutdown", {pyglue::arg("self")}, std::nullopt, [g = ctx.globals](Args& a) {
                 return shutdown(g, a);
               }});
}

}  // namespace sweep

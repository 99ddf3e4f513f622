// engine/polling/poller_bind.cpp: run_ap_poller, the host's entry point for polling APs: one
// per-AP poll per row on a pool of worker threads, results handled as the polls finish.
#include "engine/frame/ordinary_error.h"
#include "engine/module_bind.h"
#include "engine/polling/password_mask.h"
#include "engine/polling/poller.h"
#include "engine/polling/py_values.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

bool shutdown_requested(py::handle self) {
  return truthy(self.attr("_shutdown_event").attr("is_set")());
}

/// The text form of the command list with the password of every "ip sftp password " entry
/// masked.
py::str shown_commands(py::handle commands) {
  if (!PyList_Check(commands.ptr()) && !PyTuple_Check(commands.ptr())) return py::str(commands);
  py::list shown;
  for (py::handle entry : commands) {
    if (PyUnicode_Check(entry.ptr())) {
      shown.append(
          pyglue::from_utf8(shown_entry(pyglue::utf8(entry), pyglue::python_unicode_db())));
    } else {
      shown.append(entry);
    }
  }
  return PyTuple_Check(commands.ptr()) ? py::str(py::tuple(shown)) : py::str(shown);
}

class Poller {
 public:
  Poller(py::dict g, Args& a)
      : g_(std::move(g)), self_(a[0]), rows_(a[1]), device_(a[2]), commands_(a[3]), mode_(a[4]) {}

  py::object run() {
    if (mode_.equal(py::str("AP Image Download")) && !truthy(commands_)) {
      commands_ = self_.attr("_build_image_download_cmd")();
    }
    log(mode_line(text_form(mode_), pyglue::utf8(shown_commands(commands_))));
    count_ = py::len(rows_);
    py::object workers = global(g_, "compute_max_workers")(count_);
    log(count_line(std::to_string(count_), text_form(workers)));
    py::tuple placeholder = py::make_tuple("", "", "");
    for (std::size_t i = 0; i < count_; ++i) results_.append(placeholder);
    self_.attr("success") = 0;
    self_.attr("failed") = 0;
    py::object start = clock();
    py::object pool = global(g_, "ThreadPoolExecutor")(py::arg("max_workers") = workers);
    self_.attr("executor") = pool;
    try {
      submit(pool);
      collect();
    } catch (...) {
      release_pool();
      throw;
    }
    release_pool();
    py::object elapsed = builtin("int")(clock() - start);
    log(done_line(text_form(self_.attr("success")), text_form(self_.attr("failed")),
                  text_form(elapsed)));
    return results_;
  }

 private:
  void log(const std::string& line) const { self_.attr("_log")(pyglue::from_utf8(line)); }
  py::object clock() const { return global(g_, "time").attr("time")(); }

  void submit(py::handle pool) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (shutdown_requested(self_)) {
        log("[AP] shutdown requested before submitting all tasks");
        return;
      }
      py::int_ position(i);
      handles_.append(pool.attr("submit")(self_.attr("_poll_one_ap"), position, rows_[position],
                                          device_, commands_));
    }
  }

  void collect() {
    for (py::handle handle : global(g_, "as_completed")(handles_)) {
      if (shutdown_requested(self_)) {
        log("[AP] shutdown requested during polling; stopping result handling.");
        return;
      }
      std::vector<py::object> result;
      try {
        result = unpack(handle.attr("result")(), 4);
      } catch (py::error_already_set& e) {
        if (!is_ordinary(e)) throw;
        task_failed(handle, e);
        continue;
      }
      handle_result(result[0], result[1], result[2], result[3]);
    }
  }

  void report_progress() {
    handled_ += 1;
    self_.attr("_progress")(
        progress_percent(static_cast<std::int64_t>(handled_), static_cast<std::int64_t>(count_)));
  }

  void count(const char* counter) {
    self_.attr(counter) = py::object(self_.attr(counter)) + py::int_(1);
  }

  void handle_result(py::object position, py::object ip, py::object model, py::object status) {
    results_.attr("__setitem__")(position, py::make_tuple(ip, model, status));
    report_progress();
    bool success = truthy(status.attr("lower")().attr("startswith")("success"));
    count(success ? "success" : "failed");
    py::object name = py::str("");
    ignoring_ordinary_errors([&] {
      if (py::int_(0) <= position && position < py::int_(count_)) {
        py::object row_name = py::getattr(rows_[position], "name", py::str(""));
        if (truthy(row_name)) name = row_name;
      }
    });
    py::object update = self_.attr("ap_update_cb");
    if (truthy(update)) {
      ignoring_ordinary_errors([&] { update(position, ip, model, status, name); });
    }
  }

  /// A poll that raised: logged, counted as failed and reported as "Failed" for its row.
  void task_failed(py::handle handle, py::error_already_set& error) {
    log("[AP] task exception: " + text_form(error.value()));
    py::object position = py::none();
    ignoring_ordinary_errors([&] { position = handles_.attr("index")(handle); });
    report_progress();
    count("failed");
    if (position.is_none() || !truthy(self_.attr("ap_update_cb"))) return;
    ignoring_ordinary_errors([&] {
      py::object row = rows_[position];
      py::object name = py::getattr(row, "name", py::str(""));
      self_.attr("ap_update_cb")(position, row.attr("ip"), row.attr("model"), "Failed", name);
    });
  }

  /// Stops the pool without waiting for running polls (queued ones still run, unreported).
  void release_pool() {
    ignoring_ordinary_errors([&] {
      py::object pool = py::getattr(self_, "executor", py::none());
      if (pool.is_none()) return;
      ignoring_ordinary_errors([&] { pool.attr("shutdown")(py::arg("wait") = false); });
      self_.attr("executor") = py::none();
    });
  }

  py::dict g_;
  py::object self_, rows_, device_, commands_, mode_;
  std::size_t count_ = 0;
  std::size_t handled_ = 0;
  py::list results_, handles_;
};

}  // namespace

void bind_poller(const ModuleContext& ctx, py::dict& ns) {
  ns["run_ap_poller"] = ctx.method(
      "SweepCore",
      {"run_ap_poller",
       {pyglue::arg("self"), pyglue::arg("ap_rows"), pyglue::arg("device"), pyglue::arg("ap_cmds"),
        pyglue::arg("ap_mode").defaults_to(py::str("AP Custom Cmd List"))},
       std::nullopt,
       [g = ctx.globals](Args& a) { return Poller(g, a).run(); }});
}

}  // namespace sweep

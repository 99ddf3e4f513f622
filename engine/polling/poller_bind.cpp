// engine/polling/poller_bind.cpp: run_ap_poller, the host's entry point for polling APs: one
// per-AP poll per row on a pool of worker threads, results handled as the polls finish; with it
// compute_max_workers (its worker count) and _build_image_download_cmd (the commands of its
// image-download mode).
#include "engine/command_list/command_list.h"
#include "engine/command_list/password_mask.h"
#include "engine/engine_calls_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "engine/polling/poller.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

py::object compute_max_workers(const py::dict& g, Args& a) {
  int overflow = 0;
  std::int64_t count = int64_value(a[0], overflow);
  // An empty answer means that only the runtime's own integers can hold or divide the count.
  if (std::optional<std::int64_t> workers = exact_worker_count(count, overflow)) {
    return py::int_(*workers);
  }
  // Beyond 2**53 a double no longer holds the count exactly: let the runtime divide, as
  // math.ceil(n / 10) does (an OverflowError for counts beyond the float range included).
  return global(g, "math").attr("ceil")(a[0] / py::int_(kLargeCountDivisor));
}

py::object build_image_download_cmd(Args& a) {
  py::object ini = a[0].attr("ini");
  // Read in this order, each through the store's get with its default for a missing key.
  std::vector<std::string> values;
  // The values are handed on by index below, so the order of kFileServerKeys must match the field
  // order of FileServer.
  for (const FileServerKey& key : kFileServerKeys) {
    values.push_back(text_form(ini.attr("get")(kFileServerSection, key.key, key.fallback)));
  }
  py::list commands;
  // FileServer only views these strings, so `values` has to outlive the call; the returned
  // commands own their text.
  for (const std::string& command :
       image_download_commands({values[0], values[1], values[2], values[3], values[4]})) {
    commands.append(pyglue::from_utf8(command));
  }
  return commands;
}

/// The text form of the command list with the password of every SFTP password entry masked
/// (shown_entry).
py::str shown_commands(py::handle commands) {
  // Anything but a list or tuple is shown as it is, without masking.
  if (!PyList_Check(commands.ptr()) && !PyTuple_Check(commands.ptr())) return py::str(commands);
  py::list shown;
  for (py::handle entry : commands) {
    if (std::optional<std::string> text = text_if_str(entry)) {
      shown.append(pyglue::from_utf8(shown_entry(*text, pyglue::python_unicode_db())));
    } else {
      shown.append(entry);
    }
  }
  // A tuple is rebuilt so that the log keeps its parentheses; the masked copy is only for display
  // and `commands` itself stays unchanged.
  return PyTuple_Check(commands.ptr()) ? py::str(py::tuple(shown)) : py::str(shown);
}

// One run of the poller: run() sizes the pool, submit() queues one poll per row, and collect()
// handles the results on the calling thread in the order they finish. The row position ties a
// poll, its handle and its result together.
class RunApPoller {
 public:
  RunApPoller(py::dict g, Args& a)
      : g_(std::move(g)), self_(a[0]), rows_(a[1]), device_(a[2]), commands_(a[3]), mode_(a[4]) {}

  py::object run() {
    // Commands given by the caller win; None or an empty list makes the engine build them.
    if (is_image_download_mode(text_if_str(mode_)) && !truthy(commands_)) {
      commands_ = self_.attr("_build_image_download_cmd")();
    }
    log(messages::poller_mode(text_form(mode_), pyglue::utf8(shown_commands(commands_))));
    count_ = py::len(rows_);
    progress_ = command_list::Progress(static_cast<std::int64_t>(count_));
    // Looked up in the module's globals at run time, as the executor class is below, so a
    // replacement stored there takes effect.
    py::object workers = global(g_, "compute_max_workers")(count_);
    log(messages::poller_workers(std::to_string(count_), text_form(workers)));
    py::str field = pyglue::from_utf8(kUnreportedField);
    py::tuple placeholder = py::make_tuple(field, field, field);
    // Results are stored by position as polls finish, so every slot must exist beforehand. A row
    // whose poll never reports keeps three empty fields.
    for (std::size_t i = 0; i < count_; ++i) results_.append(placeholder);
    self_.attr(kSuccessCounter) = 0;
    self_.attr(kFailedCounter) = 0;
    py::object start = clock(g_);
    py::object pool = global(g_, "ThreadPoolExecutor")(py::arg("max_workers") = workers);
    // release_pool() finds the pool through this attribute, so it is set before anything is
    // submitted.
    self_.attr("executor") = pool;
    try {
      submit(pool);
      collect();
    } catch (...) {
      release_pool();
      throw;
    }
    release_pool();
    // int() drops the fraction, so 12.9 is logged as 12.
    py::object elapsed = builtin("int")(clock(g_) - start);
    log(messages::poller_done(text_form(self_.attr(kSuccessCounter)),
                              text_form(self_.attr(kFailedCounter)), text_form(elapsed)));
    return results_;
  }

 private:
  void log(const std::string& line) const { log_line(self_, line); }
  static py::str unnamed() { return pyglue::from_utf8(kUnnamedAp); }

  void submit(py::handle pool) {
    for (std::size_t i = 0; i < count_; ++i) {
      // Checked before each row, so a shutdown midway leaves the earlier polls queued and their
      // handles in place for collect().
      if (shutdown_requested(self_)) {
        log(messages::shutdown_before_submitting());
        return;
      }
      py::int_ position(i);
      // The handles are appended in row order, which lets task_failed() turn a handle back into
      // its row's position.
      handles_.append(pool.attr("submit")(self_.attr("_poll_one_ap"), position, rows_[position],
                                          device_, commands_));
    }
  }

  void collect() {
    for (py::handle handle : global(g_, "as_completed")(handles_)) {
      if (shutdown_requested(self_)) {
        log(messages::shutdown_during_polling());
        return;
      }
      std::vector<py::object> result;
      try {
        // Both an exception raised inside the poll, which result() raises again here, and an error
        // from unpacking its value reach the catch below.
        result = unpack(handle.attr("result")(), 4);
      } catch (py::error_already_set& e) {
        // Other errors end the run instead of counting as a failed poll; run() releases the pool
        // on their way out.
        if (!is_ordinary(e)) throw;
        task_failed(handle, e);
        continue;
      }
      // Outside the try on purpose: an error while handling a result ends the run and is not
      // counted as a failed poll.
      handle_result(result[0], result[1], result[2], result[3]);
    }
  }

  void report_progress() { self_.attr("_progress")(progress_.step()); }

  void count(const char* counter) {
    self_.attr(counter) = py::object(self_.attr(counter)) + py::int_(1);
  }

  bool succeeded(const py::object& status) const {
    // lower() is called on the object itself, so a status without that method raises and ends the
    // run.
    py::object lowered = status.attr("lower")();
    if (std::optional<std::string> text = text_if_str(lowered)) return is_success_status(*text);
    return truthy(lowered.attr("startswith")(kSuccessPrefix));  // its own answer or error
  }

  void handle_result(py::object position, py::object ip, py::object model, py::object status) {
    // The position is the one the poll returned, not one looked up from its handle; an index
    // outside the list raises.
    results_.attr("__setitem__")(position, py::make_tuple(ip, model, status));
    report_progress();  // first: reading the status may raise
    count(result_counter(succeeded(status)));
    py::object name = unnamed();
    // The name is optional: if the lookup fails or gives an empty value, the update still goes out
    // with the empty name.
    ignoring_ordinary_errors([&] {
      if (names_a_row(int64_in_range(position), count_)) {
        py::object row_name = py::getattr(rows_[position], "name", unnamed());
        if (truthy(row_name)) name = row_name;
      }
    });
    py::object update = self_.attr("ap_update_cb");
    if (truthy(update)) {
      // An ordinary error in the host's callback is dropped, so it cannot stop the remaining
      // results from being collected.
      ignoring_ordinary_errors([&] { update(position, ip, model, status, name); });
    }
  }

  /// A poll that raised: logged, counted as failed and reported as "Failed" for its row.
  void task_failed(py::handle handle, py::error_already_set& error) {
    log(messages::task_exception(text_form(error.value())));
    py::object position = py::none();
    // A poll that raised returned no position, so it is recovered from the handle's place in the
    // list. `results_` is not written here, and the row keeps its placeholder.
    ignoring_ordinary_errors([&] { position = handles_.attr("index")(handle); });
    report_progress();
    count(kFailedCounter);
    // Progress and the failure count are already updated by now; only the host's update depends on
    // a known position and a callback.
    if (position.is_none() || !truthy(self_.attr("ap_update_cb"))) return;
    ignoring_ordinary_errors([&] {
      // The address and model come from the row, since the poll delivered none; if reading either
      // fails, the update is skipped.
      py::object row = rows_[position];
      py::object name = py::getattr(row, "name", unnamed());
      self_.attr("ap_update_cb")(position, row.attr("ip"), row.attr("model"),
                                 pyglue::from_utf8(messages::task_failed_status()), name);
    });
  }

  /// Stops the pool without waiting for running polls (queued ones still run, unreported).
  void release_pool() {
    // Ordinary errors are swallowed because this also runs while another exception is being passed
    // on, which they must not replace.
    ignoring_ordinary_errors([&] {
      py::object pool = py::getattr(self_, "executor", py::none());
      if (pool.is_none()) return;
      // Guarded separately, so the attribute is cleared even when shutdown() fails.
      ignoring_ordinary_errors([&] { pool.attr("shutdown")(py::arg("wait") = false); });
      self_.attr("executor") = py::none();
    });
  }

  py::dict g_;
  py::object self_, rows_, device_, commands_, mode_;
  std::size_t count_ = 0;
  // Starts with a total of 0 and is replaced in run() once the rows are counted.
  command_list::Progress progress_{0};
  py::list results_, handles_;
};

}  // namespace

void bind_worker_sizing(const ModuleContext& ctx) {
  // The lambda keeps a reference to the module's globals, not a copy of their contents, so later
  // changes there are seen.
  ctx.def({"compute_max_workers",
           {pyglue::arg("ap_filtered_cnt", pyglue::Kind::integer)},
           "int",
           [g = ctx.globals](Args& a) { return compute_max_workers(g, a); }});
}

void bind_image_download(const ModuleContext& ctx, py::dict& ns) {
  ns["_build_image_download_cmd"] = ctx.method(
      "SweepCore",
      {"_build_image_download_cmd", {pyglue::arg("self")}, "list", build_image_download_cmd});
}

void bind_poller(const ModuleContext& ctx, py::dict& ns) {
  // Each call gets its own RunApPoller, so handles and results are not shared between runs; the
  // counters and the executor live on the engine and are.
  ns["run_ap_poller"] = ctx.method(
      "SweepCore",
      {"run_ap_poller",
       {pyglue::arg("self"), pyglue::arg("ap_rows"), pyglue::arg("device"), pyglue::arg("ap_cmds"),
        pyglue::arg("ap_mode").defaults_to(py::str(kDefaultMode))},
       std::nullopt,
       [g = ctx.globals](Args& a) { return RunApPoller(g, a).run(); }});
}

}  // namespace sweep

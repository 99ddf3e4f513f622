// flashcheck/analyze_logs_bind.cpp: analyze_logs, the analysis of a run folder and its report.
#include <functional>
#include <thread>

#include "flashcheck/bindings.h"
#include "flashcheck/folder_analysis.h"
#include "flashcheck/report.h"
#include "pyglue/errors.h"
#include "pyglue/unicode_db.h"

namespace flashcheck {
namespace {

using pyglue::from_utf8;
using pyglue::utf8;

/// The .log files of the folder in listing order, chosen through the module's `os`.
std::vector<LogJob> log_jobs(const py::dict& g, const py::object& log_dir) {
  py::object os = global(g, "os");
  py::object path = os.attr("path");
  std::vector<LogJob> jobs;
  for (py::handle fn : os.attr("listdir")(log_dir)) {
    py::object fp = path.attr("join")(log_dir, fn);
    if (!py::bool_(path.attr("isfile")(fp))) continue;
    if (!py::bool_(fn.attr("lower")().attr("endswith")(".log"))) continue;
    if (!PyUnicode_CheckExact(fp.ptr()) || !PyUnicode_CheckExact(fn.ptr())) {
      throw pyglue::TypeError("ap_hostname_from_run_header() argument 'path' must be str, not " +
                              std::string(Py_TYPE(fp.ptr())->tp_name));
    }
    LogPath p = log_path(fp);
    jobs.push_back({std::move(p.native), std::move(p.shown), utf8(fn)});
  }
  return jobs;
}

/// Appends a block to the report through the runtime's open(), one write() per piece, so that
/// line ends and encoding errors are the runtime's own. The block is made once the file is open,
/// as its time stamp is.
void append_to_report(const py::dict& g, const py::object& report_path,
                      const std::function<std::vector<std::string>()>& make_block) {
  py::object file = global(g, "open")(report_path, "a", py::arg("encoding") = "utf-8");
  try {
    std::vector<std::string> pieces = make_block();
    py::object write = file.attr("write");
    for (const std::string& piece : pieces) write(from_utf8(piece));
  } catch (...) {
    file.attr("close")();
    throw;
  }
  file.attr("close")();
}

py::object timestamp_now(const py::dict& g) {
  return global(g, "datetime").attr("now")().attr("strftime")("%Y-%m-%d %H:%M:%S");
}

py::dict vulnerable_record(const GroupEntry& e, std::string_view recovery) {
  py::dict record;
  record["ap_name"] = from_utf8(e.name);
  record["ap_model"] = from_utf8(e.model);
  record["ap_ip"] = from_utf8(e.ip);
  record["recovery"] = from_utf8(std::string(recovery));
  return record;
}

py::object analyze_logs(const py::dict& g, const py::object& log_dir) {
  std::vector<LogJob> jobs = log_jobs(g, log_dir);
  const auto& db = pyglue::python_unicode_db();
  long max_digits = int_max_str_digits();
  FolderFindings found;
  {
    py::gil_scoped_release nogil;  // every log is read and scanned without the GIL
    found = analyse_folder(jobs, db, max_digits, std::thread::hardware_concurrency());
  }
  if (found.error) std::rethrow_exception(found.error);
  if (found.aps.empty()) {
    // Without a single AP log there is no report to write and nothing to return.
    throw pyglue::ValueError("no AP log files (*.log) to analyse in folder: " + utf8(log_dir));
  }

  std::vector<StatusRow> rows;
  Groups groups;
  rows.reserve(found.aps.size());
  for (const ApFindings& ap : found.aps) {
    rows.push_back(status_row(ap));
    RecoveryGroup group = classify(ap);
    if (group != RecoveryGroup::none) {
      groups[static_cast<std::size_t>(group)].push_back({ap.ap_name, ap.model_sig, ap.ip});
    }
  }

  py::object path = global(g, "os").attr("path");
  py::object folder_name = path.attr("basename")(log_dir);
  py::object report_path =
      path.attr("join")(log_dir, from_utf8(report_file_name(utf8(py::str(folder_name)))));
  append_to_report(g, report_path,
                   [&] { return first_block(rows, groups, utf8(py::str(timestamp_now(g)))); });

  py::list vulnerable_rows;
  for (std::size_t i = 0; i < kGroupCount; ++i) {
    for (const GroupEntry& e : groups[i])
      vulnerable_rows.append(vulnerable_record(e, kRecoveryTexts[i]));
  }
  py::object print = global(g, "print");
  print("DEBUG: analyze_logs running on:", log_dir);
  append_to_report(g, report_path, [&] { return second_block(groups); });
  print("DEBUG summary_filename:", report_path);
  return py::make_tuple(vulnerable_rows, report_path);
}

}  // namespace

pyglue::Def analyze_logs_def(const ModuleContext& ctx) {
  py::dict g = ctx.globals;
  return {"analyze_logs",
          {pyglue::arg("log_dir", pyglue::Kind::str)},
          std::nullopt,
          [g](pyglue::Args& a) -> py::object { return analyze_logs(g, a[0]); }};
}

}  // namespace flashcheck

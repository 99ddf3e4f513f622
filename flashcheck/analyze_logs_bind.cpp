// flashcheck/analyze_logs_bind.cpp: analyze_logs, the analysis of a run folder and its report.
#include <functional>
#include <thread>

#include "flashcheck/analysis_rows_bind.h"
#include "flashcheck/folder_analysis.h"
#include "flashcheck/log_file_bind.h"
#include "flashcheck/report.h"
#include "pyglue/errors_bind.h"
#include "pyglue/files_bind.h"
#include "pyglue/values_bind.h"

namespace flashcheck {
namespace {

using pyglue::from_utf8;
using pyglue::global_or_builtin;
using pyglue::text_form;
using pyglue::truthy;
using pyglue::utf8;

/// The .log files of the folder in listing order, chosen through the module's `os`, without
/// the reports that earlier analyses left there.
std::vector<ListedLog> listed_logs(const py::dict& g, const py::object& log_dir) {
  py::object os = global_or_builtin(g, "os");
  py::object path = os.attr("path");
  std::vector<ListedLog> logs;
  for (py::handle fn : os.attr("listdir")(log_dir)) {
    py::object fp = path.attr("join")(log_dir, fn);
    if (!truthy(path.attr("isfile")(fp))) continue;
    py::object lowered = fn.attr("lower")();
    if (!truthy(lowered.attr("endswith")(from_utf8(kLogSuffix)))) continue;
    if (is_report_file_name(utf8(lowered))) continue;
    logs.push_back({fp, py::reinterpret_borrow<py::object>(fn)});
  }
  return logs;
}

/// Reads every log once, without the GIL and on several threads, and runs all checks on that
/// one reading.
AnalysisRows analyse_natively(const std::vector<ListedLog>& logs) {
  std::vector<LogJob> jobs;
  jobs.reserve(logs.size());
  for (const ListedLog& log : logs) {
    if (!PyUnicode_CheckExact(log.fp.ptr()) || !PyUnicode_CheckExact(log.fn.ptr())) {
      pyglue::raise(PyExc_TypeError,
                    from_utf8(not_text_path_message(Py_TYPE(log.fp.ptr())->tp_name)));
    }
    LogPath p = log_path(log.fp);
    jobs.push_back({std::move(p.native), std::move(p.shown), utf8(log.fn)});
  }
  const auto& db = pyglue::python_unicode_db();
  long max_digits = int_max_str_digits();
  FolderFindings found;
  {
    py::gil_scoped_release nogil;  // every log is read and scanned without the GIL
    found = analyse_folder(jobs, db, max_digits, std::thread::hardware_concurrency());
  }
  if (found.error) std::rethrow_exception(found.error);

  AnalysisRows out;
  out.rows.reserve(found.aps.size());
  for (const ApFindings& ap : found.aps) {
    out.rows.push_back(status_row(ap));
    RecoveryGroup group = classify(ap);
    if (group != RecoveryGroup::none) {
      out.groups[static_cast<std::size_t>(group)].push_back(
          {from_utf8(ap.ap_name), from_utf8(ap.model_sig), from_utf8(ap.ip)});
    }
  }
  return out;
}

Groups report_groups(const AnalysisRows& analysis) {
  Groups groups;
  for (std::size_t i = 0; i < kGroupCount; ++i) {
    for (const PlacedAp& ap : analysis.groups[i]) {
      groups[i].push_back({text_form(ap.name), text_form(ap.model), text_form(ap.ip)});
    }
  }
  return groups;
}

/// Appends a block to the report through the runtime's open(), one write() per piece, so that
/// line ends and encoding errors are the runtime's own. The block is made once the file is open,
/// as its time stamp is.
void append_to_report(const py::dict& g, const py::object& report_path,
                      const std::function<std::vector<std::string>()>& make_block) {
  py::object file =
      pyglue::open_file(global_or_builtin(g, "open"), report_path, pyexact::kAppendUtf8);
  pyglue::with_block(file, [&](const py::object& stream) {
    std::vector<std::string> pieces = make_block();
    py::object write = stream.attr("write");
    for (const std::string& piece : pieces) write(from_utf8(piece));
  });
}

std::string timestamp_now(const py::dict& g) {
  return text_form(
      global_or_builtin(g, "datetime").attr("now")().attr("strftime")(kTimestampFormat));
}

py::list vulnerable_rows(const AnalysisRows& analysis) {
  py::list records;
  for (std::size_t i = 0; i < kGroupCount; ++i) {
    for (const PlacedAp& ap : analysis.groups[i]) {
      py::dict record;
      record[kRecordNameKey] = ap.name;
      record[kRecordModelKey] = or_empty(ap.model);
      record[kRecordIpKey] = or_empty(ap.ip);
      record[kRecordRecoveryKey] = from_utf8(kRecoveryTexts[i]);
      records.append(record);
    }
  }
  return records;
}

py::object analyze_logs(const py::dict& g, const py::handle& function_type,
                        const py::object& log_dir) {
  std::vector<ListedLog> logs = listed_logs(g, log_dir);
  AnalysisRows analysis =
      readers_are_own(g, function_type) ? analyse_natively(logs) : analyse_through_globals(g, logs);
  if (analysis.rows.empty()) {
    // Without a single AP log there is no report to write and nothing to return.
    pyglue::raise(PyExc_ValueError, from_utf8(no_logs_message(utf8(log_dir))));
  }
  Groups groups = report_groups(analysis);

  py::object path = global_or_builtin(g, "os").attr("path");
  py::object folder_name = path.attr("basename")(log_dir);
  py::object report_path =
      path.attr("join")(log_dir, from_utf8(report_file_name(text_form(folder_name))));
  append_to_report(g, report_path,
                   [&] { return first_block(analysis.rows, groups, timestamp_now(g)); });
  py::list records = vulnerable_rows(analysis);
  py::object print = global_or_builtin(g, "print");
  print(kDebugRunningOn, log_dir);
  append_to_report(g, report_path, [&] { return second_block(groups); });
  print(kDebugReportPath, report_path);
  return py::make_tuple(records, report_path);
}

}  // namespace

pyglue::Def analyze_logs_def(const ModuleContext& ctx) {
  py::dict g = ctx.globals;
  py::object function_type = ctx.function_type;
  return {"analyze_logs",
          {pyglue::arg("log_dir", pyglue::Kind::str)},
          std::nullopt,
          [g, function_type](pyglue::Args& a) -> py::object {
            return analyze_logs(g, function_type, a[0]);
          }};
}

}  // namespace flashcheck

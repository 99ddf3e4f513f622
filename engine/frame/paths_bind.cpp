// engine/frame/paths_bind.cpp: ensure_dir, today_data_dir, _safe_write_append and
// _safe_filename, the folder and file helpers of the host and of the engine's writers.
#include "engine/frame/paths_bind.h"

#include "engine/frame/paths.h"
#include "engine/module_bind.h"
#include "pyglue/files_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

void make_folders(py::object path) {
  path.attr("mkdir")(py::arg("parents") = true, py::arg("exist_ok") = true);
}

py::object ensure_dir(const py::dict& g, Args& a) {
  global(g, "os").attr("makedirs")(a[0], py::arg("exist_ok") = true);
  return a[0];
}

py::object today_data_dir(const py::dict& g, Args&) { return py::str(make_today_folder(g)); }

/// Appends `text` to the file in text mode, so the platform's line ends apply and characters
/// that UTF-8 cannot carry (lone surrogates) are dropped.
py::object safe_write_append(const py::dict& g, Args& a) {
  py::object path = global(g, "Path")(a[0]);
  make_folders(path.attr("parent"));
  // The file is closed also when the write fails, and an error of the close itself (a full disk
  // shows there) is not lost.
  pyglue::with_block(pyglue::open_file(path, pyexact::kAppendUtf8Lossy),
                     [&](const py::object& file) { file.attr("write")(a[1]); });
  return py::none();
}

py::object safe_filename(Args& a) {
  return pyglue::from_utf8(safe_filename_stem(pyglue::utf8(a[0]), pyglue::python_unicode_db()));
}

}  // namespace

py::object make_today_folder(const py::dict& g) {
  py::object now = global(g, "datetime").attr("now")();
  py::object folder = global(g, "Path")(global(g, "DATA_ROOT"));
  for (const std::string& name :
       date_folder_names(py::cast<long>(now.attr("year")), py::cast<long>(now.attr("month")),
                         py::cast<long>(now.attr("day")))) {
    folder = folder / py::str(name);
  }
  make_folders(folder);
  return folder;
}

void bind_paths(const ModuleContext& ctx) {
  auto text = [](const char* name) { return pyglue::arg(name, pyglue::Kind::str); };
  ctx.def({"ensure_dir", {text("path")}, "str", ctx.with_globals(ensure_dir)});
  ctx.def({"today_data_dir", {}, "str", ctx.with_globals(today_data_dir)});
  ctx.def({"_safe_write_append",
           {pyglue::arg("path"), text("text")},
           std::nullopt,
           ctx.with_globals(safe_write_append)});
}

// Start-up defines _safe_filename after the other helpers, so it has its own entry point.
void bind_safe_filename(const ModuleContext& ctx) {
  ctx.def({"_safe_filename", {pyglue::arg("name", pyglue::Kind::str)}, "str", safe_filename});
}

}  // namespace sweep

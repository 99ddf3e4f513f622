// engine/frame/paths_bind.cpp: ensure_dir, today_data_dir, _safe_write_append and
// _safe_filename, the folder and file helpers of the host and of the engine's writers.
#include "engine/frame/paths_bind.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "engine/frame/file_append.h"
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

/// The route of the runtime's own calls: the folders made, the file opened in text mode
/// ("a", UTF-8, errors ignored), written and closed.
void append_through_open(const py::object& path, py::handle text) {
  make_folders(path.attr("parent"));
  // The file is closed also when the write fails, and an error of the close itself (a full disk
  // shows there) is not lost.
  pyglue::with_block(pyglue::open_file(path, pyexact::kAppendUtf8Lossy),
                     [&](const py::object& file) { file.attr("write")(text); });
}

/// The platform's form of a path whose os.fspath() is text; nothing for any other path (one
/// that is no path, bytes, a NUL inside), which the runtime's own calls then answer.
std::optional<NativePath> native_path(const py::object& path) {
  py::object name = py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()));
  if (!name) {
    py::error_already_set error;
    if (!is_ordinary(error)) throw error;
    return std::nullopt;
  }
  if (!PyUnicode_CheckExact(name.ptr())) return std::nullopt;
  NativePath native;
#ifdef _WIN32
  Py_ssize_t size = 0;
  wchar_t* wide = PyUnicode_AsWideCharString(name.ptr(), &size);
  if (!wide) throw py::error_already_set();
  native.assign(wide, static_cast<std::size_t>(size));
  PyMem_Free(wide);
#else
  // os.fsencode: names that the file system handed out undecodable round-trip to their bytes.
  py::bytes encoded = py::reinterpret_steal<py::bytes>(PyUnicode_EncodeFSDefault(name.ptr()));
  if (!encoded) throw py::error_already_set();
  native = std::string(encoded);
#endif
  if (has_embedded_nul(native)) return std::nullopt;
  return native;
}

/// What text mode writes for `text`: its UTF-8 without the characters UTF-8 cannot carry (lone
/// surrogates), each line feed as the platform's line end.
py::bytes text_mode_file_bytes(py::handle text) {
  py::bytes utf8 = py::reinterpret_steal<py::bytes>(
      PyUnicode_AsEncodedString(text.ptr(), pyexact::kUtf8, pyexact::kIgnoreErrors));
  if (!utf8) throw py::error_already_set();
  if (!text_mode_translates_line_ends()) return utf8;
  return py::bytes(text_mode_bytes(std::string_view(utf8)));
}

/// Appends `text` to the file as text mode would, so the platform's line ends apply and
/// characters that UTF-8 cannot carry (lone surrogates) are dropped. The open, write and close
/// are one step without the GIL: the poller's workers append a piece at a time, and each return
/// of the GIL costs a wait among all of them. Where that step cannot open the file (its folder
/// missing, or any error), the runtime's own calls make the folders and open it, so every error
/// is theirs.
py::object safe_write_append(const py::dict& g, Args& a) {
  py::object path = global(g, "Path")(a[0]);
  std::optional<NativePath> native = native_path(path);
  if (!native) {
    append_through_open(path, a[1]);
    return py::none();
  }
  py::bytes bytes = text_mode_file_bytes(a[1]);
  AppendResult result;
  {
    std::string_view data(bytes);
    py::gil_scoped_release nogil;  // platform calls only, on bytes that `bytes` keeps alive
    result = append_to_file(*native, data);
  }
  switch (result.failed) {
    case AppendResult::Failed::nothing:
      break;
    case AppendResult::Failed::open:
      append_through_open(path, a[1]);
      break;
    case AppendResult::Failed::write:
    case AppendResult::Failed::close:
      // As the file object reports a failed write or flush: the errno, without the file name.
      errno = result.err_no;
      PyErr_SetFromErrno(PyExc_OSError);
      throw py::error_already_set();
  }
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

// flashcheck/glue_values.h: small conversions shared by the BootAudit binding files.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>

#include "flashcheck/log_file.h"
#include "flashcheck/module_context.h"
#include "pyglue/function.h"

namespace flashcheck {

inline py::object optional_text(const std::optional<std::string>& s) {
  return s ? py::object(pyglue::from_utf8(*s)) : py::object(py::none());
}

inline py::object optional_flag(std::optional<bool> flag) {
  return flag ? py::object(py::bool_(*flag)) : py::object(py::none());
}

/// Reads the log at `path` and applies `scan` to its text, both without the GIL.
template <typename Scan>
auto scan_log(py::handle path, Scan&& scan) {
  LogPath p = log_path(path);
  py::gil_scoped_release nogil;  // file reading and text scanning touch no Python object
  std::string buffer;
  return scan(read_log_text(p.native, p.shown, buffer));
}

}  // namespace flashcheck

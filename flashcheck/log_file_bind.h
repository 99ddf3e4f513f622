// flashcheck/log_file_bind.h: the public readers' side of reading a log: a path argument as the
// reader opens it, one reading without the GIL, and the runtime's digit limit of int().
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>
#include <string>

#include "flashcheck/log_file.h"
#include "pyglue/function_bind.h"

namespace flashcheck {

namespace py = pybind11;

/// A path argument (an exact str) as the reader opens it and as an error shows it.
struct LogPath {
  NativePath native;
  std::string shown;
};
LogPath log_path(py::handle path);

/// Reads the log at `path` and applies `scan` to its text, both without the GIL.
template <typename Scan>
auto scan_log(py::handle path, Scan&& scan) {
  LogPath p = log_path(path);
  py::gil_scoped_release nogil;  // file reading and text scanning touch no Python object
  std::string buffer;
  return scan(read_log_text(p.native, p.shown, buffer));
}

/// A public reader of one log: `name(param: str) -> returns`, whose body gets the path argument.
pyglue::Def log_reader(const char* name, const char* param, std::optional<std::string> returns,
                       std::function<py::object(py::handle path)> body);

/// sys.get_int_max_str_digits(), the digit limit of int() on text (0: none).
long int_max_str_digits();

}  // namespace flashcheck

// flashcheck/log_file_bind.cpp: path arguments of the readers and the runtime's int() limit.
#include "flashcheck/log_file_bind.h"

#include "pyglue/errors_bind.h"
#include "pyglue/text_bind.h"

namespace flashcheck {

LogPath log_path(py::handle path) {
  LogPath p;
  p.shown = pyglue::utf8(path);
#ifdef _WIN32
  Py_ssize_t size = 0;
  wchar_t* wide = PyUnicode_AsWideCharString(path.ptr(), &size);
  if (!wide) throw py::error_already_set();
  p.native.assign(wide, static_cast<std::size_t>(size));
  PyMem_Free(wide);
#else
  // os.fsencode: names that the file system handed out undecodable round-trip to their bytes.
  py::bytes encoded = py::reinterpret_steal<py::bytes>(PyUnicode_EncodeFSDefault(path.ptr()));
  if (!encoded) throw py::error_already_set();
  p.native = std::string(encoded);
#endif
  if (has_embedded_nul(p.native)) {
    pyglue::raise(PyExc_ValueError, pyglue::from_utf8(kEmbeddedNulMessage));
  }
  return p;
}

pyglue::Def log_reader(const char* name, const char* param, std::optional<std::string> returns,
                       std::function<py::object(py::handle path)> body) {
  return {name,
          {pyglue::arg(param, pyglue::Kind::str)},
          std::move(returns),
          [body = std::move(body)](pyglue::Args& a) { return body(a[0]); }};
}

long int_max_str_digits() {
  py::module_ sys = py::module_::import("sys");
  if (!py::hasattr(sys, "get_int_max_str_digits")) return 0;  // runtimes before the limit
  return sys.attr("get_int_max_str_digits")().cast<long>();
}

}  // namespace flashcheck

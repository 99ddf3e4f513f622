// engine/controller/ap_list_file_bind.cpp: writing an AP list file.
#include "engine/controller/ap_list_file.h"
#include "engine/frame/ordinary_error.h"

namespace sweep {

void write_ap_list_file(const py::object& path, const std::vector<std::string>& lines) {
  py::object file =
      py::module_::import("builtins").attr("open")(path, "w", py::arg("encoding") = "utf-8");
  try {
    for (const std::string& line : lines) file.attr("write")(pyglue::from_utf8(line));
  } catch (...) {
    // The write's error is the one to report; a failing close behind it adds nothing.
    ignoring_ordinary_errors([&] { file.attr("close")(); });
    throw;
  }
  file.attr("close")();
}

}  // namespace sweep

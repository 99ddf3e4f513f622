// engine/frame/base_dir_bind.cpp: get_app_base_dir, the folder that holds confd/ and data/.
#include "engine/module_bind.h"

namespace sweep {
namespace {

constexpr const char* kBaseDirDoc =
    "\n"
    "    Returns base directory where:\n"
    "    - AirtraceGUI.app lives (macOS)\n"
    "    - AirtraceGUI.exe lives (Windows)\n"
    "    - script folder when running source\n"
    "    ";

py::object app_base_dir(const py::dict& g) {
  py::object sys = global(g, "sys");
  py::object path_type = global(g, "Path");
  if (py::bool_(py::getattr(sys, "frozen", py::bool_(false)))) {
    py::object exe = path_type(sys.attr("executable")).attr("resolve")();
    py::object folder = exe.attr("parent");
    py::object folder_name = folder.attr("name");
    py::object parent_name = folder.attr("parent").attr("name");
    bool in_bundle = folder_name.equal(py::str("MacOS")) && parent_name.equal(py::str("Contents"));
    if (!in_bundle) return folder;
    // The folder that holds the .app bundle; a bundle directly under the root has none, and
    // the root is the closest sound answer.
    py::sequence parents = exe.attr("parents");
    return py::len(parents) > 3 ? parents[3] : parents[py::len(parents) - 1];
  }
  return path_type(global(g, "__file__")).attr("resolve")().attr("parent");
}

}  // namespace

void bind_base_dir(const ModuleContext& ctx) {
  ctx.def({"get_app_base_dir",
           {},
           std::nullopt,
           [g = ctx.globals](pyglue::Args&) { return app_base_dir(g); },
           kBaseDirDoc});
}

}  // namespace sweep

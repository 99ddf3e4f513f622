// engine/frame/base_dir_bind.cpp: get_app_base_dir, the folder that holds confd/ and data/.
#include "engine/frame/paths.h"
#include "engine/module_bind.h"

namespace sweep {
namespace {

// Goes by sys.frozen, taken as false when the attribute is absent; either path is resolved first,
// so symbolic links lead to the real folder.
py::object get_app_base_dir(const py::dict& g, pyglue::Args&) {
  py::object sys = global(g, "sys");
  py::object path_type = global(g, "Path");
  if (py::bool_(py::getattr(sys, "frozen", py::bool_(false)))) {
    py::object exe = path_type(sys.attr("executable")).attr("resolve")();
    py::object folder = exe.attr("parent");
    py::sequence parents = exe.attr("parents");
    std::optional<std::size_t> ancestor =
        bundle_base_ancestor(pyglue::utf8(folder.attr("name")),
                             pyglue::utf8(folder.attr("parent").attr("name")), py::len(parents));
    if (!ancestor) return folder;
    // parents[0] is the executable's own folder: for /Apps/Tool.app/Contents/MacOS/Tool, index 3
    // steps past MacOS, Contents and Tool.app and gives /Apps.
    return parents[*ancestor];
  }
  return path_type(global(g, "__file__")).attr("resolve")().attr("parent");
}

}  // namespace

void bind_base_dir(const ModuleContext& ctx) {
  ctx.def({"get_app_base_dir", {}, std::nullopt, ctx.with_globals(get_app_base_dir), kBaseDirDoc});
}

}  // namespace sweep

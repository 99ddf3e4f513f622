// engine/frame/ap_rows_bind.cpp: ApRow, the record of one AP as the controller lists it, and the
// glue of the rules that choose and list rows.
#include "engine/frame/ap_rows_bind.h"

#include "engine/frame/ap_rows.h"
#include "engine/module_bind.h"
#include "pyglue/files_bind.h"

namespace sweep {
namespace {

void write_ap_list_file(const py::object& path, const std::vector<std::string>& lines) {
  pyglue::with_block(pyglue::open_file(path, pyexact::kWriteUtf8), [&](const py::object& file) {
    for (const std::string& line : lines) {
      file.attr("write")(pyglue::from_utf8(line));
    }
  });
}

}  // namespace

std::vector<std::string> model_fragments(const py::dict& g) {
  std::vector<std::string> fragments;
  for (py::handle fragment : global(g, "QCA_PREFIXES")) {
    // A fragment that is not text fails as `fragment in model` does, with the runtime's error.
    if (!PyUnicode_Check(fragment.ptr())) pyglue::contains(py::str(), fragment);
    fragments.push_back(pyglue::utf8(fragment));
  }
  return fragments;
}

py::list flash_models_only(const py::dict& g, const py::list& rows) {
  std::vector<std::string> fragments = model_fragments(g);
  py::list kept;
  for (py::handle row : rows) {
    std::string upper = pyglue::utf8(row.attr("model").attr("upper")());
    if (matches_any_fragment(upper, fragments)) kept.append(row);
  }
  return kept;
}

py::object write_ap_list(const py::dict& g, const py::object& engine, std::string_view name,
                         const std::vector<std::string>& lines) {
  py::object join = global(g, "os").attr("path").attr("join");
  py::str file_name = pyglue::from_utf8(name);
  py::object path = join(global(g, "CONFD"), file_name);
  write_ap_list_file(path, lines);
  write_ap_list_file(join(engine.attr("data_dir"), file_name), lines);
  return path;
}

void bind_ap_row(const ModuleContext& ctx) {
  // A real dataclass, made by the dataclass decorator bound in the namespace, so that the
  // record has exactly its generated constructor, repr, equality and docstring, and no hash.
  py::dict annotations;
  for (const char* field : {"ip", "model", "name", "site_tag"}) annotations[field] = "str";
  py::dict ns;
  ns["__annotations__"] = annotations;
  ns["site_tag"] = pyglue::from_utf8(kNoSiteTag);
  py::object cls = make_class("ApRow", py::tuple(), ns);
  ctx.bind("ApRow", global(ctx.globals, "dataclass")(cls));
}

}  // namespace sweep

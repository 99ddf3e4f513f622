// engine/frame/ap_row_bind.cpp: ApRow, the record of one AP as the controller lists it.
#include "engine/module_bind.h"

namespace sweep {

void bind_ap_row(const ModuleContext& ctx) {
  // A real dataclass, made by the dataclass decorator bound in the namespace, so that the
  // record has exactly its generated constructor, repr, equality and docstring, and no hash.
  py::dict annotations;
  for (const char* field : {"ip", "model", "name", "site_tag"}) annotations[field] = "str";
  py::dict ns;
  ns["__annotations__"] = annotations;
  ns["site_tag"] = "";
  py::object cls = make_class("ApRow", py::tuple(), ns);
  ctx.bind("ApRow", global(ctx.globals, "dataclass")(cls));
}

}  // namespace sweep

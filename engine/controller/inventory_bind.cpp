// engine/controller/inventory_bind.cpp: the AP inventory (fetch_full_ap_list).
#include "engine/controller/ap_list_file.h"
#include "engine/controller/inventory.h"
#include "engine/frame/model_fragments.h"
#include "engine/frame/model_fragments_bind.h"
#include "engine/module_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

constexpr const char* kOwner = "SweepCore";
constexpr const char* kListFile = "ap_ip_list_all.txt";

/// The flash-check workflow polls only the models that the flash problem can hit.
bool narrows_to_flash_models(const py::object& self) {
  return py::object(self.attr("operation")).equal(py::str("WLC & AP")) &&
         py::object(self.attr("workflow")).equal(py::str("AP Flash Checker"));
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

py::object fetch_full_ap_list(const py::dict& g, Args& a) {
  py::object self = a[0];
  self.attr("_log")("[WLC] fetch_full_ap_list() starting...");
  self.attr("_log")(py::str("[MODE CHECK] operation=") + py::str(self.attr("operation")) +
                    py::str(" workflow=") + py::str(self.attr("workflow")));
  py::object conn = self.attr("_wlc_connect")();
  py::object summary = conn.attr("send_command")("show ap summary", py::arg("read_timeout") = 180);
  // The controller is held for the one command only.
  conn.attr("disconnect")();
  py::list rows = global(g, "WlcParse").attr("parse_ap_summary")(summary);
  if (narrows_to_flash_models(self)) rows = flash_models_only(g, rows);

  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (py::handle row : rows) {
    lines.push_back(controller::full_list_line(pyglue::utf8(py::str(row.attr("ip"))),
                                               pyglue::utf8(py::str(row.attr("model"))),
                                               pyglue::utf8(py::str(row.attr("name")))));
  }
  py::object join = global(g, "os").attr("path").attr("join");
  py::object path = join(global(g, "CONFD"), kListFile);
  write_ap_list_file(path, lines);
  write_ap_list_file(join(self.attr("data_dir"), kListFile), lines);
  self.attr("_log")(py::str("[WLC] Full AP list saved: ") + py::str(path) + py::str(" (") +
                    py::str(py::int_(rows.size())) + py::str(" APs)"));
  return rows;
}

}  // namespace

void bind_inventory(const ModuleContext& ctx, py::dict& ns) {
  ns["fetch_full_ap_list"] = ctx.method(
      kOwner,
      {"fetch_full_ap_list", {pyglue::arg("self")}, "List[ApRow]", [g = ctx.globals](Args& a) {
         return fetch_full_ap_list(g, a);
       }});
}

}  // namespace sweep

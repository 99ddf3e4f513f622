// engine/controller/inventory_bind.cpp: the AP inventory (fetch_full_ap_list).
#include "engine/controller/wlc_parse_bind.h"
#include "engine/frame/ap_rows.h"
#include "engine/frame/ap_rows_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"

namespace sweep {
namespace {

using pyglue::Args;

constexpr const char* kOwner = "SweepCore";

/// The flash-check workflow polls only the models that the flash problem can hit; modes that are
/// not text never select it.
bool narrows_to_flash_models(const py::object& operation, const py::object& workflow) {
  return PyUnicode_Check(operation.ptr()) && PyUnicode_Check(workflow.ptr()) &&
         sweep::narrows_to_flash_models(pyglue::utf8(operation), pyglue::utf8(workflow));
}

py::object fetch_full_ap_list(const py::dict& g, Args& a) {
  py::object self = a[0];
  auto log = [&](const std::string& line) { log_line(self, line); };
  log(messages::fetch_full_ap_list_starting());
  log(messages::mode_check(text_form(self.attr("operation")), text_form(self.attr("workflow"))));
  py::object conn = self.attr("_wlc_connect")();
  py::object summary = send_query(conn, controller::kApSummaryQuery);
  // The controller is held for the one command only.
  conn.attr("disconnect")();
  py::list rows = global(g, "WlcParse").attr("parse_ap_summary")(summary);
  if (narrows_to_flash_models(self.attr("operation"), self.attr("workflow"))) {
    rows = flash_models_only(g, rows);
  }
  std::vector<std::string> lines;
  for (py::handle row : rows) {
    lines.push_back(full_list_line(text_form(row.attr("ip")), text_form(row.attr("model")),
                                   text_form(row.attr("name"))));
  }
  py::object path = write_ap_list(g, self, kFullListFile, lines);
  log(messages::full_ap_list_saved(text_form(path), rows.size()));
  return rows;
}

}  // namespace

void bind_inventory(const ModuleContext& ctx, py::dict& ns) {
  ctx.add_method(ns, kOwner,
                 {"fetch_full_ap_list",
                  {pyglue::arg("self")},
                  "List[ApRow]",
                  ctx.with_globals(fetch_full_ap_list)});
}

}  // namespace sweep

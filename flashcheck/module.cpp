// flashcheck/module.cpp: start-up of BootAudit: the runtime names it works with, then its
// functions in their fixed order. Nothing else runs at import; a failing step ends the import
// with its own error.
#include <pybind11/pybind11.h>

#include "flashcheck/module_bind.h"
#include "pyglue/module_def_bind.h"

namespace flashcheck {
namespace {

void start_up(py::module_& m) {
  const ModuleContext ctx{m, m.attr("__dict__"), pyglue::make_function_type("BootAudit.function"),
                          "BootAudit"};

  for (const char* name : {"os", "re", "string"}) ctx.import(name);
  ctx.import_from("datetime", {"datetime"});
  ctx.import_from("typing", {"Dict", "List", "Optional", "Tuple"});

  ctx.def(read_lines_def());
  ctx.def(ap_hostname_from_run_header_def());
  ctx.def(ap_model_from_log_def());
  ctx.def(primary_version_check_def());
  ctx.def(backup_version_check_def());
  ctx.def(cnssdaemon_log_present_def());
  ctx.def(current_boot_partition_def());
  ctx.def(image_integrity_failed_def());
  ctx.def(part2_mem_available_mb_def());
  ctx.def(analyze_logs_def(ctx));
  ctx.def(ap_ip_from_run_header_def());
}

}  // namespace
}  // namespace flashcheck

PyMODINIT_FUNC PyInit_BootAudit() {
  static pyglue::ModuleDef def("BootAudit", pyglue::exec_start_up<flashcheck::start_up>);
  return def.init();
}

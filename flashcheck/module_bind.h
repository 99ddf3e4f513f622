// flashcheck/module_bind.h: the public functions of BootAudit, one declaration each; module.cpp
// defines them in this order.
#pragma once

#include "pyglue/module_context_bind.h"

namespace flashcheck {

namespace py = pybind11;
using pyglue::ModuleContext;

// Log readers (log_readers_bind.cpp).
pyglue::Def read_lines_def();
pyglue::Def ap_hostname_from_run_header_def();
pyglue::Def ap_model_from_log_def();
pyglue::Def ap_ip_from_run_header_def();

// Flash-state checks (flash_checks_bind.cpp).
pyglue::Def primary_version_check_def();
pyglue::Def backup_version_check_def();
pyglue::Def cnssdaemon_log_present_def();
pyglue::Def current_boot_partition_def();
pyglue::Def image_integrity_failed_def();
pyglue::Def part2_mem_available_mb_def();

// The folder analysis and its report (analyze_logs_bind.cpp).
pyglue::Def analyze_logs_def(const ModuleContext& ctx);

}  // namespace flashcheck

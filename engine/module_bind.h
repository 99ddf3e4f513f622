// engine/module_bind.h: what every binding file of SweepCore works with: pyglue's module toolkit
// under the engine's names, and the binding entry points, one per concept, in the order in which
// start-up defines them.
#pragma once

#include <string>

#include "pyglue/module_context_bind.h"
#include "pyglue/text_bind.h"
#include "pyglue/values_bind.h"

namespace sweep {

namespace py = pybind11;

inline constexpr const char* kModuleName = "SweepCore";
/// What start-up prints before the module's file, before netmiko is imported.
inline constexpr const char* kLoadedBanner = ">>> LOADED SweepCore FROM:";

using pyglue::builtin;
using pyglue::global;
using pyglue::ignoring_ordinary_errors;
using pyglue::int64_in_range;
using pyglue::int64_value;
using pyglue::is_ordinary;
using pyglue::ModuleContext;
using pyglue::require_text;
using pyglue::text_form;
using pyglue::text_if_str;
using pyglue::truthy;
using pyglue::unpack;

/// Logs `line` through the engine's `_log`: the one way the engine's glue logs.
inline void log_line(py::handle self, const std::string& line) {
  self.attr("_log")(pyglue::from_utf8(line));
}

/// A class of SweepCore, made as a `class` statement would.
inline py::object make_class(const char* name, py::tuple bases, py::dict namespace_) {
  return pyglue::make_class(kModuleName, name, std::move(bases), std::move(namespace_));
}

// Module functions and classes.
void bind_base_dir(const ModuleContext& ctx);  // get_app_base_dir
void bind_paths(const ModuleContext& ctx);     // ensure_dir, today_data_dir, _safe_write_append
void bind_safe_filename(const ModuleContext& ctx);  // _safe_filename
void bind_net_checks(const ModuleContext& ctx);     // _is_ipv4, ssh_port_open
void bind_ap_row(const ModuleContext& ctx);         // ApRow
void bind_scramble(const ModuleContext& ctx);       // _xor_bytes, encrypt_value, decrypt_value
void bind_ini_store(const ModuleContext& ctx);      // IniStore
void bind_wlc_parse(const ModuleContext& ctx);      // WlcParse
void bind_worker_sizing(const ModuleContext& ctx);  // compute_max_workers

// Methods of the engine class, each adding its entries to the class namespace `ns`.
void bind_engine_object(const ModuleContext& ctx,
                        py::dict& ns);  // __init__, _log, _progress, shutdown
void bind_wlc_session(const ModuleContext& ctx, py::dict& ns);  // _wlc_connect, run_wlc_cmds
void bind_inventory(const ModuleContext& ctx, py::dict& ns);    // fetch_full_ap_list
void bind_selection(const ModuleContext& ctx, py::dict& ns);  // filter_by_*, write_filtered_ap_list
void bind_ap_session(const ModuleContext& ctx,
                     py::dict& ns);  // _ap_connect_params, _ap_send_command
void bind_interactive(const ModuleContext& ctx, py::dict& ns);       // run_command_interactive
void bind_special_commands(const ModuleContext& ctx, py::dict& ns);  // SpecialCmdCheck
void bind_ap_poll(const ModuleContext& ctx, py::dict& ns);           // _poll_one_ap
void bind_image_download(const ModuleContext& ctx, py::dict& ns);    // _build_image_download_cmd
void bind_poller(const ModuleContext& ctx, py::dict& ns);            // run_ap_poller

}  // namespace sweep

// engine/module.cpp: start-up of SweepCore. The steps run in a fixed order, once per module object;
// a failing step ends the import with its own error (netmiko's ImportError, the OSError of a
// folder that cannot be created) and nothing behind it is defined.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "engine/config/secrets.h"
#include "engine/engine_object.h"
#include "engine/frame/ap_rows.h"
#include "engine/frame/paths.h"
#include "engine/module_bind.h"
#include "pyglue/module_def_bind.h"
#include "xor_key.h"

namespace py = pybind11;

namespace sweep {
namespace {

/// The engine class: each binding adds its methods to the class namespace, in the order the
/// class dictionary keeps them.
void define_engine_class(const ModuleContext& ctx) {
  py::dict ns;
  bind_engine_object(ctx, ns);  // __init__, _log, _progress, shutdown
  bind_wlc_session(ctx, ns);    // _wlc_connect, run_wlc_cmds
  bind_inventory(ctx, ns);      // fetch_full_ap_list
  bind_selection(ctx, ns);      // filter_by_site_tag, filter_by_model_group, write_filtered_ap_list
  bind_image_download(ctx, ns);    // _build_image_download_cmd
  bind_ap_session(ctx, ns);        // _ap_connect_params, _ap_send_command
  bind_interactive(ctx, ns);       // run_command_interactive
  bind_special_commands(ctx, ns);  // SpecialCmdCheck
  bind_ap_poll(ctx, ns);           // _poll_one_ap
  bind_poller(ctx, ns);            // run_ap_poller
  ctx.bind("SweepCore", make_class("SweepCore", py::tuple(), ns));
}

/// The start-up steps, in their order.
void start_up(py::module_& m) {
  const ModuleContext ctx{m, m.attr("__dict__"), pyglue::make_function_type("SweepCore.function"),
                          kModuleName};

  // 1. The runtime modules the engine works with.
  for (const char* name : {"os", "re", "time", "math", "socket", "configparser"}) {
    ctx.import(name);
  }
  ctx.import_from("dataclasses", {"dataclass"});
  ctx.import_from("datetime", {"datetime"});
  ctx.import_from("typing", {"Callable", "Dict", "List", "Optional", "Tuple"});
  ctx.import("threading");

  // 2. The banner goes out before netmiko is imported, so it shows even when netmiko is missing.
  // print() writes nothing when the process has no standard output.
  pyglue::builtin("print")(kLoadedBanner, m.attr("__file__"));

  // 3. Thread pool, session factory and paths.
  ctx.import_from("concurrent.futures", {"ThreadPoolExecutor", "as_completed"});
  ctx.import_from("netmiko", {"ConnectHandler"});
  ctx.import("sys");
  ctx.import_from("pathlib", {"Path"});

  // 4-6. The base directory and the configuration and data folders below it.
  bind_base_dir(ctx);
  py::object base_dir = m.attr("get_app_base_dir")();
  ctx.bind("BASE_DIR", base_dir);
  py::object confd = base_dir.attr("__truediv__")(py::str(kConfigFolder));
  py::object data_root = base_dir.attr("__truediv__")(py::str(kDataFolder));
  ctx.bind("CONFD", confd);
  ctx.bind("DATA_ROOT", data_root);
  confd.attr("mkdir")(py::arg("parents") = true, py::arg("exist_ok") = true);
  data_root.attr("mkdir")(py::arg("parents") = true, py::arg("exist_ok") = true);

  // 7. Model-number fragments of the APs that the flash check covers.
  py::tuple fragments(kFlashModelFragments.size());
  for (std::size_t i = 0; i < fragments.size(); ++i)
    fragments[i] = py::str(kFlashModelFragments[i]);
  ctx.bind("QCA_PREFIXES", fragments);

  // 8-9. File, path and network helpers; the AP record.
  bind_paths(ctx);
  bind_safe_filename(ctx);
  bind_net_checks(ctx);
  bind_ap_row(ctx);

  // 10-11. Scrambled secrets.
  ctx.import("base64");
  ctx.bind("ENC_PREFIX", py::str(kStoredSecretPrefix));
  ctx.bind("_XOR_KEY", py::str(kXorKey));
  bind_scramble(ctx);

  // 12. Configuration store, controller parsers, worker sizing, the engine.
  bind_ini_store(ctx);
  bind_wlc_parse(ctx);
  bind_worker_sizing(ctx);
  define_engine_class(ctx);
}

}  // namespace
}  // namespace sweep

PyMODINIT_FUNC PyInit_SweepCore() {
  static pyglue::ModuleDef def("SweepCore", pyglue::exec_start_up<sweep::start_up>);
  return def.init();
}

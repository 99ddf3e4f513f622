// flashcheck/replaced_readers_bind.cpp: analyze_logs when a host or a test has replaced one of
// the module's readers: every reader is then called through the module namespace, and the
// decision order works on the returned objects with the runtime's own truth tests and formats.
#include <pybind11/eval.h>

#include <string>

#include "flashcheck/analysis_rows.h"

namespace flashcheck {
namespace {

constexpr const char* kReaders[] = {
    "ap_hostname_from_run_header", "ap_model_from_log",      "ap_ip_from_run_header",
    "cnssdaemon_log_present",      "primary_version_check",  "backup_version_check",
    "current_boot_partition",      "image_integrity_failed", "part2_mem_available_mb",
};

bool truthy(const py::handle& value) {
  int result = PyObject_IsTrue(value.ptr());
  if (result < 0) throw py::error_already_set();
  return result == 1;
}

/// The text that str(value).ljust() starts from.
std::string text_of(const py::handle& value) { return pyglue::utf8(py::str(value)); }

/// Unpacks a two-element result with the runtime's own statement, so that its errors are the
/// runtime's too.
class Unpacker {
 public:
  Unpacker() {
    py::dict ns;
    py::exec("def unpack(value):\n    first, second = value\n    return first, second\n", ns);
    unpack_ = ns["unpack"];
  }
  std::pair<py::object, py::object> operator()(const py::object& value) const {
    py::tuple pair = unpack_(value);
    return {pair[0], pair[1]};
  }

 private:
  py::object unpack_;
};

RecoveryGroup decide(const py::object& integ_fail, const py::object& mem_mb,
                     const py::object& model_check, const py::object& cnss,
                     const py::object& prim_buggy, const py::object& back_buggy,
                     const py::object& part1, const py::object& mem_low) {
  if (integ_fail.is(py::bool_(true))) return RecoveryGroup::image_integrity_check_failed;
  if (!mem_mb.is_none() && mem_mb < py::float_(20.0)) return RecoveryGroup::devshell;
  if (!truthy(model_check)) return RecoveryGroup::none;
  if (truthy(cnss) && truthy(prim_buggy)) {
    return truthy(part1) && truthy(mem_low) ? RecoveryGroup::image_partition_swap
                                            : RecoveryGroup::none;
  }
  return truthy(back_buggy) ? RecoveryGroup::simple_archive_download : RecoveryGroup::none;
}

}  // namespace

py::object or_empty(const py::object& value) {
  return truthy(value) ? value : py::object(py::str(""));
}

bool readers_are_own(const py::dict& globals, const py::handle& function_type) {
  for (const char* name : kReaders) {
    py::object value = module_name_or_null(globals, name);
    if (!value || !py::type::handle_of(value).is(function_type)) return false;
    // The module's function objects cannot be made from Python, so type and name identify them.
    if (text_of(value.attr("__name__")) != name) return false;
  }
  return true;
}

AnalysisRows analyse_through_globals(const py::dict& g, const std::vector<ListedLog>& logs) {
  AnalysisRows out;
  Unpacker unpack;
  for (const ListedLog& log : logs) {
    const py::object& fp = log.fp;
    py::object ap_name = global(g, "ap_hostname_from_run_header")(fp);
    if (ap_name.is_none()) ap_name = log.fn;
    auto [model_sig, model_check] = unpack(global(g, "ap_model_from_log")(fp));
    py::object ap_ip = global(g, "ap_ip_from_run_header")(fp);
    if (model_sig.is_none()) model_sig = py::str("UNKNOWN");
    py::object cnss = global(g, "cnssdaemon_log_present")(fp);
    auto [primary_image, prim_buggy] = unpack(global(g, "primary_version_check")(fp));
    auto [backup_image, back_buggy] = unpack(global(g, "backup_version_check")(fp));
    auto [part, part1] = unpack(global(g, "current_boot_partition")(fp));
    py::object integ_fail = global(g, "image_integrity_failed")(fp);
    auto [mem_mb, mem_low] = unpack(global(g, "part2_mem_available_mb")(fp));

    py::object free_mb = mem_mb.is_none() ? py::object(py::str(""))
                                          : py::reinterpret_steal<py::object>(PyObject_Format(
                                                mem_mb.ptr(), py::str(".2f").ptr()));
    if (!free_mb) throw py::error_already_set();
    out.rows.push_back({
        text_of(ap_name),
        text_of(or_empty(model_sig)),
        text_of(or_empty(primary_image)),
        text_of(prim_buggy),
        text_of(or_empty(backup_image)),
        text_of(back_buggy),
        text_of(or_empty(part)),
        text_of(integ_fail),
        text_of(free_mb),
        text_of(mem_low),
    });
    RecoveryGroup group =
        decide(integ_fail, mem_mb, model_check, cnss, prim_buggy, back_buggy, part1, mem_low);
    if (group != RecoveryGroup::none) {
      out.groups[static_cast<std::size_t>(group)].push_back({ap_name, model_sig, ap_ip});
    }
  }
  return out;
}

}  // namespace flashcheck

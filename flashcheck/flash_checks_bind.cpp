// flashcheck/flash_checks_bind.cpp: the public flash-state checks, one log read per call.
#include "flashcheck/bindings.h"
#include "flashcheck/flash_checks.h"
#include "flashcheck/glue_values.h"
#include "pyglue/unicode_db.h"

namespace flashcheck {
namespace {

using pyglue::arg;
using pyglue::Args;
using pyglue::Kind;

constexpr const char* kTextAndFlag = "Tuple[Optional[str], Optional[bool]]";

py::object finding_tuple(const Finding& f) {
  return py::make_tuple(optional_text(f.text), optional_flag(f.flag));
}

pyglue::Def version_check_def(const char* name, ImageSlot slot) {
  return {name, {arg("path", Kind::str)}, kTextAndFlag, [slot](Args& a) -> py::object {
            const auto& db = pyglue::python_unicode_db();
            long max_digits = int_max_str_digits();
            return finding_tuple(scan_log(
                a[0], [&](std::string_view t) { return version_check(t, slot, db, max_digits); }));
          }};
}

}  // namespace

pyglue::Def primary_version_check_def() {
  return version_check_def("primary_version_check", ImageSlot::primary);
}

pyglue::Def backup_version_check_def() {
  return version_check_def("backup_version_check", ImageSlot::backup);
}

pyglue::Def cnssdaemon_log_present_def() {
  return {"cnssdaemon_log_present", {arg("path", Kind::str)}, "bool", [](Args& a) -> py::object {
            return py::bool_(scan_log(a[0], cnssdaemon_log_present));
          }};
}

pyglue::Def current_boot_partition_def() {
  return {
      "current_boot_partition", {arg("path", Kind::str)}, kTextAndFlag, [](Args& a) -> py::object {
        const auto& db = pyglue::python_unicode_db();
        return finding_tuple(
            scan_log(a[0], [&db](std::string_view t) { return current_boot_partition(t, db); }));
      }};
}

pyglue::Def image_integrity_failed_def() {
  return {"image_integrity_failed",
          {arg("path", Kind::str)},
          "Optional[bool]",
          [](Args& a) -> py::object {
            const auto& db = pyglue::python_unicode_db();
            // Every ordinary error, reading the file included, leaves the state unjudged.
            try {
              return optional_flag(scan_log(
                  a[0], [&db](std::string_view t) { return image_integrity_failed(t, db); }));
            } catch (const py::error_already_set& e) {
              if (!e.matches(PyExc_Exception)) throw;
            } catch (const std::exception&) {
            }
            return py::none();
          }};
}

pyglue::Def part2_mem_available_mb_def() {
  return {"part2_mem_available_mb",
          {arg("path", Kind::str)},
          "Tuple[Optional[float], Optional[bool]]",
          [](Args& a) -> py::object {
            const auto& db = pyglue::python_unicode_db();
            FreeSpace f =
                scan_log(a[0], [&db](std::string_view t) { return part2_mem_available_mb(t, db); });
            py::object mb = f.megabytes ? py::object(py::float_(*f.megabytes)) : py::none();
            return py::make_tuple(mb, optional_flag(f.low));
          }};
}

}  // namespace flashcheck

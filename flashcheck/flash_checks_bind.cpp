// flashcheck/flash_checks_bind.cpp: the public flash-state checks, one log read per call.
#include "flashcheck/flash_checks.h"
#include "flashcheck/log_file_bind.h"
#include "flashcheck/module_bind.h"
#include "pyglue/values_bind.h"

namespace flashcheck {
namespace {

using pyglue::optional_bool;
using pyglue::optional_str;

constexpr const char* kTextAndFlag = "Tuple[Optional[str], Optional[bool]]";

// A log without the line gives (None, None), whereas a boot line with nothing after its colon
// gives ("", False).
py::object finding_tuple(const Finding& f) {
  return py::make_tuple(optional_str(f.text), optional_bool(f.flag));
}

// The slot is captured by value because the returned Def keeps the lambda after this call has
// ended.
pyglue::Def version_check_def(const char* name, ImageSlot slot) {
  return log_reader(name, "path", kTextAndFlag, [slot](py::handle path) -> py::object {
    // The database and digit limit are fetched before scan_log, which releases the GIL while the
    // scan runs. The scan hands back a Finding that owns its text, so the tuple can be built
    // afterwards, with the GIL held again.
    const auto& db = pyglue::python_unicode_db();
    long max_digits = int_max_str_digits();
    return finding_tuple(
        scan_log(path, [&](std::string_view t) { return version_check(t, slot, db, max_digits); }));
  });
}

}  // namespace

pyglue::Def primary_version_check_def() {
  return version_check_def("primary_version_check", ImageSlot::primary);
}

pyglue::Def backup_version_check_def() {
  return version_check_def("backup_version_check", ImageSlot::backup);
}

pyglue::Def cnssdaemon_log_present_def() {
  // Needs no Unicode database, so the check itself is passed as the scan. A log without a matching
  // line gives False, never None.
  return log_reader("cnssdaemon_log_present", "path", "bool", [](py::handle path) -> py::object {
    return py::bool_(scan_log(path, cnssdaemon_log_present));
  });
}

pyglue::Def current_boot_partition_def() {
  return log_reader(
      "current_boot_partition", "path", kTextAndFlag, [](py::handle path) -> py::object {
        const auto& db = pyglue::python_unicode_db();
        // Capturing db by reference is enough here, since the scan is finished when scan_log
        // returns.
        return finding_tuple(
            scan_log(path, [&db](std::string_view t) { return current_boot_partition(t, db); }));
      });
}

pyglue::Def image_integrity_failed_def() {
  return log_reader("image_integrity_failed", "path", "Optional[bool]", [](py::handle path) {
    // Fetched outside the guarded lambda, so an error raised here reaches the caller instead of
    // becoming None.
    const auto& db = pyglue::python_unicode_db();
    // Every ordinary error, reading the file included, leaves the state unjudged.
    return pyglue::or_on_ordinary_error(py::none(), [&] {
      return optional_bool(
          scan_log(path, [&db](std::string_view t) { return image_integrity_failed(t, db); }));
    });
  });
}

pyglue::Def part2_mem_available_mb_def() {
  return log_reader(
      "part2_mem_available_mb", "path", "Tuple[Optional[float], Optional[bool]]",
      [](py::handle path) -> py::object {
        const auto& db = pyglue::python_unicode_db();
        // No guard surrounds this scan, unlike the integrity check: an unreadable file or a number
        // such as "1.2.3" raises to the caller.
        FreeSpace f =
            scan_log(path, [&db](std::string_view t) { return part2_mem_available_mb(t, db); });
        // Tests whether a value is present, not its size, so a full partition gives 0.0 and not
        // None. A field of "512K" gives (0.5, True), and "1G" gives (1024.0, False).
        py::object mb = f.megabytes ? py::object(py::float_(*f.megabytes)) : py::none();
        return py::make_tuple(mb, optional_bool(f.low));
      });
}

}  // namespace flashcheck

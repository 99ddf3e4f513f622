// flashcheck/replaced_readers_bind.cpp: analyze_logs when a host or a test has replaced one of
// the module's readers: every reader is then called through the module namespace, and the
// decision order works on the returned objects with the runtime's own truth tests and formats.
#include <string>

#include "flashcheck/analysis_rows_bind.h"
#include "pyglue/text_bind.h"
#include "pyglue/values_bind.h"

namespace flashcheck {
namespace {

using pyglue::from_utf8;
using pyglue::text_form;
using pyglue::truthy;

// These are the nine readers that analyse_through_globals calls. A reader added there must be
// added here as well, or replacing it on the module would go unnoticed by readers_are_own.
constexpr const char* kReaders[] = {
    "ap_hostname_from_run_header", "ap_model_from_log",      "ap_ip_from_run_header",
    "cnssdaemon_log_present",      "primary_version_check",  "backup_version_check",
    "current_boot_partition",      "image_integrity_failed", "part2_mem_available_mb",
};

/// `first, second = value`, with the runtime's errors.
std::pair<py::object, py::object> unpack_pair(const py::object& value) {
  std::vector<py::object> items = pyglue::unpack(value, 2);
  return {items[0], items[1]};
}

/// The decision order's questions answered from the values the readers returned.
struct ReaderValues {
  // The brace initialisation in analyse_through_globals fills these by position. All have the same
  // type, so a changed order would still compile and answer the wrong questions.
  py::object integ_fail, mem_mb, model_check, cnss_present, prim_buggy, back_buggy, part1, mem_low;

  // An identity test, unlike the truth tests below: a replaced reader that returns 1 does not
  // report a failure here.
  bool integrity_failed() const { return integ_fail.is(py::bool_(true)); }
  // None is ruled out first, since ordering None against a float raises TypeError; an unknown
  // amount is therefore not below the limit.
  bool free_mb_below(double limit) const { return !mem_mb.is_none() && mem_mb < py::float_(limit); }
  bool model_allowed() const { return truthy(model_check); }
  bool cnss() const { return truthy(cnss_present); }
  bool primary_buggy() const { return truthy(prim_buggy); }
  bool booted_from_part1() const { return truthy(part1); }
  bool low_flash() const { return truthy(mem_low); }
  bool backup_buggy() const { return truthy(back_buggy); }
};

}  // namespace

// Python's "value or missing text": None, an empty string and 0 all give way to kMissingText,
// while a truthy object is returned as it is.
py::object or_empty(const py::object& value) {
  return truthy(value) ? value : py::object(from_utf8(kMissingText));
}

bool readers_are_own(const py::dict& globals, const py::handle& function_type) {
  for (const char* name : kReaders) {
    py::object value = pyglue::global_or_null(globals, name);
    // A name deleted from the module counts as replaced, just like one bound to a foreign
    // callable.
    if (!value || !py::type::handle_of(value).is(function_type)) return false;
    // The module's function objects cannot be made from Python, so type and name identify them.
    if (text_form(value.attr("__name__")) != name) return false;
  }
  return true;
}

AnalysisRows analyse_through_globals(const py::dict& g, const std::vector<ListedLog>& logs) {
  // The lookup happens at each call, so a name rebound while the logs are being read takes effect
  // from the next call on.
  auto reader = [&g](const char* name) { return pyglue::global_or_builtin(g, name); };
  AnalysisRows out;
  for (const ListedLog& log : logs) {
    const py::object& fp = log.fp;
    py::object hostname = reader("ap_hostname_from_run_header")(fp);
    py::object ap_name = listed_name(
        hostname.is_none() ? std::nullopt : std::optional<py::object>(hostname), log.fn);
    auto [model_sig, model_check] = unpack_pair(reader("ap_model_from_log")(fp));
    py::object ap_ip = reader("ap_ip_from_run_header")(fp);
    // Done before the row and the group entry are built, so both show kUnknownModel for None. An
    // empty signature stays empty in the entry, while or_empty turns it into kMissingText in the
    // row.
    if (model_sig.is_none()) model_sig = from_utf8(kUnknownModel);
    py::object cnss = reader("cnssdaemon_log_present")(fp);
    auto [primary_image, prim_buggy] = unpack_pair(reader("primary_version_check")(fp));
    auto [backup_image, back_buggy] = unpack_pair(reader("backup_version_check")(fp));
    auto [part, part1] = unpack_pair(reader("current_boot_partition")(fp));
    py::object integ_fail = reader("image_integrity_failed")(fp);
    auto [mem_mb, mem_low] = unpack_pair(reader("part2_mem_available_mb")(fp));

    // None skips the formatting, as it rejects a non-empty format specification. PyObject_Format
    // returns a new reference, hence the steal, and null on error, which is checked next.
    py::object free_mb = mem_mb.is_none() ? py::object(from_utf8(kMissingText))
                                          : py::reinterpret_steal<py::object>(PyObject_Format(
                                                mem_mb.ptr(), from_utf8(kFreeMbFormat).ptr()));
    if (!free_mb) throw py::error_already_set();
    // Cells go by position under the report's headers. The flags skip or_empty, which would
    // replace False with the missing text.
    out.rows.push_back({
        text_form(ap_name),
        text_form(or_empty(model_sig)),
        text_form(or_empty(primary_image)),
        text_form(prim_buggy),
        text_form(or_empty(backup_image)),
        text_form(back_buggy),
        text_form(or_empty(part)),
        text_form(integ_fail),
        text_form(free_mb),
        text_form(mem_low),
    });
    RecoveryGroup group = decide_recovery(ReaderValues{integ_fail, mem_mb, model_check, cnss,
                                                       prim_buggy, back_buggy, part1, mem_low});
    // none has to be excluded before the cast, because the group's value is used directly as an
    // index.
    if (group != RecoveryGroup::none) {
      out.groups[static_cast<std::size_t>(group)].push_back({ap_name, model_sig, ap_ip});
    }
  }
  return out;
}

}  // namespace flashcheck

// flashcheck/log_readers_bind.cpp: the public readers of a log's lines, AP name, address and
// model signature.
#include "flashcheck/ap_status.h"
#include "flashcheck/log_file_bind.h"
#include "flashcheck/log_readers.h"
#include "flashcheck/module_bind.h"
#include "pyglue/values_bind.h"

namespace flashcheck {

using pyglue::optional_bool;
using pyglue::optional_str;

pyglue::Def read_lines_def() {
  return log_reader("_read_lines", "path", std::nullopt, [](py::handle path) -> py::object {
    // The text is copied because the view points into a buffer local to scan_log, gone once it
    // returns. The views made below need this copy alive, and the list is built after scan_log has
    // taken the GIL back.
    std::string text = scan_log(path, [](std::string_view t) { return std::string(t); });
    py::list lines;
    for (std::string_view line : lines_with_ends(text)) lines.append(pyglue::from_utf8(line));
    return lines;
  });
}

pyglue::Def ap_hostname_from_run_header_def() {
  return log_reader("ap_hostname_from_run_header", "path", "Optional[str]", [](py::handle path) {
    return optional_str(scan_log(path, hostname_from_run_header));
  });
}

pyglue::Def ap_model_from_log_def() {
  return log_reader("ap_model_from_log", "path", "Tuple[Optional[str], Optional[bool]]",
                    [](py::handle path) -> py::object {
                      // Fetched while the GIL is still held; the scan below runs without it and
                      // uses the database through the captured reference.
                      const auto& db = pyglue::python_unicode_db();
                      ModelSignature m = scan_log(
                          path, [&db](std::string_view t) { return model_from_log(t, db); });
                      return py::make_tuple(optional_str(m.signature), optional_bool(m.allowed));
                    });
}

pyglue::Def ap_ip_from_run_header_def() {
  return log_reader("ap_ip_from_run_header", "fp", "str", [](py::handle path) {
    // Any ordinary error, an unreadable file included, means no address.
    return pyglue::or_on_ordinary_error(pyglue::from_utf8(kMissingText), [&]() -> py::object {
      // The path conversion inside scan_log is covered by the fallback too, so an embedded NUL
      // ends like a missing file. A readable log without an address returns the "" of ip_from_text
      // instead.
      return pyglue::from_utf8(scan_log(path, ip_from_text));
    });
  });
}

}  // namespace flashcheck

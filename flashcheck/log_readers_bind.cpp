// flashcheck/log_readers_bind.cpp: the public readers of a log's lines, AP name, address and
// model signature.
#include "flashcheck/bindings.h"
#include "flashcheck/glue_values.h"
#include "flashcheck/log_readers.h"
#include "pyglue/unicode_db.h"

namespace flashcheck {

using pyglue::arg;
using pyglue::Args;
using pyglue::Kind;

pyglue::Def read_lines_def() {
  return {"_read_lines", {arg("path", Kind::str)}, std::nullopt, [](Args& a) -> py::object {
            std::string text = scan_log(a[0], [](std::string_view t) { return std::string(t); });
            py::list lines;
            std::size_t start = 0;
            while (start < text.size()) {
              std::size_t end = text.find('\n', start);
              end = end == std::string::npos ? text.size() : end + 1;
              lines.append(pyglue::from_utf8(text.substr(start, end - start)));
              start = end;
            }
            return lines;
          }};
}

pyglue::Def ap_hostname_from_run_header_def() {
  return {"ap_hostname_from_run_header",
          {arg("path", Kind::str)},
          "Optional[str]",
          [](Args& a) -> py::object {
            return optional_text(scan_log(a[0], hostname_from_run_header));
          }};
}

pyglue::Def ap_model_from_log_def() {
  return {"ap_model_from_log",
          {arg("path", Kind::str)},
          "Tuple[Optional[str], Optional[bool]]",
          [](Args& a) -> py::object {
            const auto& db = pyglue::python_unicode_db();
            ModelSignature m =
                scan_log(a[0], [&db](std::string_view t) { return model_from_log(t, db); });
            return py::make_tuple(optional_text(m.signature), optional_flag(m.allowed));
          }};
}

pyglue::Def ap_ip_from_run_header_def() {
  return {"ap_ip_from_run_header", {arg("fp", Kind::str)}, "str", [](Args& a) -> py::object {
            // Any ordinary error, an unreadable file included, means no address.
            try {
              return pyglue::from_utf8(scan_log(a[0], ip_from_text));
            } catch (const py::error_already_set& e) {
              if (!e.matches(PyExc_Exception)) throw;
            } catch (const std::exception&) {
            }
            return py::str("");
          }};
}

}  // namespace flashcheck

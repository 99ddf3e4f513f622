// engine/controller/selection_bind.cpp: the AP selection (filter_by_site_tag,
// filter_by_model_group) and the filtered AP list file (write_filtered_ap_list).
#include "engine/command_list/command_list.h"
#include "engine/controller/wlc_parse_bind.h"
#include "engine/frame/ap_rows.h"
#include "engine/frame/ap_rows_bind.h"
#include "engine/messages.h"
#include "engine/module_bind.h"
#include "pyglue/errors_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

constexpr const char* kOwner = "SweepCore";

/// The rows whose names the controller listed, in the controller's order, now carrying the tag.
py::list tag_rows(const py::list& full_rows, const py::list& names, const py::str& site_tag) {
  py::dict by_name;  // a later row of the same name wins
  // Rows are keyed by AP name so that the loop below can follow the order of names rather than
  // that of full_rows.
  for (py::handle row : full_rows) by_name[row.attr("name")] = row;
  py::list chosen;
  for (py::handle name : names) {
    // A listed name without a row in full_rows is dropped, so the result can be shorter than
    // names, or even empty.
    if (!by_name.contains(name)) continue;
    py::object row = by_name[name];
    // The dict holds references, so this sets the tag on the caller's own row object, and
    // full_rows shows it too.
    row.attr("site_tag") = site_tag;
    chosen.append(row);
  }
  return chosen;
}

// Two queries share one connection: the unfiltered tag summary supplies the total, the filtered
// one the AP names. The result is a tuple of the tagged rows and that total.
py::object filter_by_site_tag(const py::dict& g, Args& a) {
  py::object self = a[0];
  py::list full_rows = a[1];
  py::str site_tag = a[2];
  const std::string tag = pyglue::utf8(site_tag);
  // The tag is typed into the controller's command line: refused before any session.
  if (auto refusal = controller::site_tag_refusal(tag, pyglue::python_unicode_db())) {
    pyglue::raise(PyExc_ValueError, pyglue::from_utf8(*refusal));
  }
  log_line(self, messages::filter_by_site_tag_starting(tag));
  py::object conn = self.attr("_wlc_connect")();
  py::object parse = global(g, "WlcParse");
  py::object summary = send_query(conn, controller::kTagSummaryQuery);
  py::object total = parse.attr("parse_total_ap_cnt_from_tag_summary")(summary);
  // A total of None or zero falls back to the number of rows passed in: with 120 rows and no count
  // line, the total is 120.
  if (!py::bool_(total)) total = py::int_(full_rows.size());
  py::object filtered = send_query(conn, controller::kTagFilterQuery, site_tag);
  conn.attr("disconnect")();
  py::list names = parse.attr("parse_ap_names_from_tag_summary")(filtered, site_tag);
  // This stops before the list file is written. It tests the parsed names only: names that match
  // no row pass, and an empty list is returned with the total.
  if (!truthy(names)) {
    pyglue::raise(PyExc_ValueError,
                  pyglue::from_utf8(messages::no_tagged_aps(truthy(full_rows), tag)));
  }
  global(g, "_safe_write_append")(global(g, "os").attr("path").attr("join")(
                                      self.attr("data_dir"), pyglue::from_utf8(kTagListFile)),
                                  filtered + pyglue::from_utf8(command_list::kLineEnd));
  return py::make_tuple(tag_rows(full_rows, names, site_tag), total);
}

py::object filter_by_model_group(Args& a) {
  py::list full_rows = a[1];
  const std::string label = pyglue::utf8(a[2]);  // the numbers are views into it
  auto numbers = model_group_numbers(label, pyglue::python_unicode_db());
  // Without numbers there is nothing to narrow by, and a list argument comes back as the same
  // object, not a copy.
  if (!numbers) return std::move(full_rows);
  py::list chosen;
  for (py::handle row : full_rows) {
    for (std::string_view number : *numbers) {
      // The `in` test of the runtime: a model that is not text raises TypeError.
      if (pyglue::contains(row.attr("model"), pyglue::from_utf8(number))) {
        chosen.append(row);
        // One match is enough; going on would append a row twice when its model contains two of
        // the numbers.
        break;
      }
    }
  }
  return std::move(chosen);
}

py::object write_filtered_ap_list(const py::dict& g, Args& a) {
  std::vector<std::string> lines;
  for (py::handle row : py::list(a[1])) {
    py::object tag = row.attr("site_tag");
    std::optional<std::string> tag_text;
    // A None or empty tag leaves tag_text unset, so the line ends right after the model.
    if (py::bool_(tag)) tag_text = text_form(tag);
    lines.push_back(
        filtered_list_line(text_form(row.attr("ip")), text_form(row.attr("model")), tag_text));
  }
  return write_ap_list(g, a[0], kFilteredListFile, lines);
}

}  // namespace

// The argument order declared here fixes the indices the functions read: a[0] is self, a[1] the
// rows, a[2] the tag or label.
void bind_selection(const ModuleContext& ctx, py::dict& ns) {
  auto self = [] { return pyglue::arg("self"); };
  auto rows = [](const char* name) { return pyglue::arg(name, Kind::list, "List[ApRow]"); };
  auto add = [&](pyglue::Def def) { ctx.add_method(ns, kOwner, std::move(def)); };
  add({"filter_by_site_tag",
       {self(), rows("full_rows"), pyglue::arg("site_tag", Kind::str)},
       std::nullopt,
       ctx.with_globals(filter_by_site_tag)});
  // Bound without with_globals because this function takes only the arguments and looks up no
  // module global.
  add({"filter_by_model_group",
       {self(), rows("full_rows"), pyglue::arg("model_group_label", Kind::str)},
       "List[ApRow]",
       filter_by_model_group});
  add({"write_filtered_ap_list",
       {self(), rows("rows")},
       "str",
       ctx.with_globals(write_filtered_ap_list)});
}

}  // namespace sweep

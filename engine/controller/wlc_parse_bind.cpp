// engine/controller/wlc_parse_bind.cpp: WlcParse, the class of the controller output parsers.
#include "engine/controller/wlc_parse_bind.h"

#include <optional>

#include "engine/module_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using controller::ParseContext;
using pyglue::Args;
using pyglue::from_utf8;
using pyglue::Kind;

constexpr const char* kOwner = "WlcParse";

// The parse may call this after parse_text has released the GIL, so it takes the GIL itself before
// touching Python objects; taking it again while it is already held is harmless. The lowering is
// Python's own str.lower(), which keeps Unicode case rules the same as the runtime's.
bool lowered_starts_with_count_prefix(std::string_view line) {
  py::gil_scoped_acquire gil;
  py::object lowered = from_utf8(line).attr("lower")();
  return py::bool_(lowered.attr("startswith")(std::string(controller::kCountLinePrefix)));
}

// Outputs run to megabytes: the parsers read them through views (Utf8View), not copies.
using pyglue::Utf8View;

/// Runs `parse` on `output` with the runtime's text rules; the result may view into `output`.
template <typename Parse>
auto parse_text(const Utf8View& output, Parse&& parse) {
  const ParseContext ctx{pyglue::python_unicode_db(), lowered_starts_with_count_prefix};
  // When engaged, this holds the GIL released until the function exits, by return or by exception,
  // so `parse` must not touch Python objects directly. For a small output it stays empty and the
  // GIL is kept throughout.
  std::optional<py::gil_scoped_release> released;
  if (controller::worth_releasing_gil(output.size())) released.emplace();  // pure parsing
  return parse(ctx);
}

py::object wlc_hostname_from_uptime(Args& a) {
  Utf8View output(a[0]);
  return from_utf8(parse_text(output, [&](const ParseContext& ctx) {
    return controller::wlc_hostname_from_uptime(output, ctx);
  }));
}

py::object parse_ap_summary(const py::dict& g, Args& a) {
  Utf8View output(a[0]);
  // The fields of each line are read below as views, so `output` has to stay alive until the last
  // row is built.
  auto lines = parse_text(
      output, [&](const ParseContext& ctx) { return controller::parse_ap_summary(output, ctx); });
  py::object ap_row = global(g, "ApRow");
  // Many APs share a model, so one Python string is made per distinct model and the rows refer to
  // it by index. Lines with models A, B, A need two strings, and the first and third rows share
  // one.
  const controller::ModelIndex index = controller::distinct_models(lines);
  std::vector<py::str> models;
  for (std::string_view model : index.models) models.push_back(from_utf8(model));
  // The list starts at full length with empty slots, so the loop must fill each index before the
  // list is handed out. ApRow gets three arguments here, which leaves its site_tag at the default.
  py::list rows(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    rows[i] = ap_row(from_utf8(lines[i].ip), models[index.of_line[i]], from_utf8(lines[i].name));
  }
  return rows;
}

py::object parse_total_ap_cnt_from_tag_summary(Args& a) {
  Utf8View output(a[0]);
  auto digits = parse_text(output, [&](const ParseContext& ctx) {
    return controller::parse_total_ap_cnt_from_tag_summary(output, ctx);
  });
  // None means that no count was found, which callers can tell apart from a count of 0.
  if (!digits) return py::none();
  // int() of the digit text: Unicode digits and numbers of any size, as the runtime reads them.
  return py::int_(from_utf8(*digits));
}

py::object parse_ap_names_from_tag_summary(Args& a) {
  Utf8View output(a[0]);
  Utf8View site_tag(a[1]);
  // The names are turned into Python strings only after parse_text returns, when the GIL is held
  // again. Both views are locals of this function, so they outlive that conversion.
  auto names = parse_text(output, [&](const ParseContext& ctx) {
    return controller::parse_ap_names_from_tag_summary(output, site_tag, ctx);
  });
  py::list result;
  for (std::string_view name : names) result.append(from_utf8(name));
  return result;
}

}  // namespace

py::object send_query(const py::object& conn, const controller::Query& query, const py::str& tail) {
  // The tail is joined as it stands, with no space added, so a caller that passes an argument must
  // include any separator itself.
  return conn.attr("send_command")(from_utf8(query.command) + tail,
                                   py::arg("read_timeout") = query.read_timeout);
}

void bind_wlc_parse(const ModuleContext& ctx) {
  auto output = [] { return pyglue::arg("output", Kind::str); };
  py::dict ns;
  auto add = [&](pyglue::Def def) {
    // The name is copied first because `def` is moved from on the next line. The static method
    // wrapper means no instance is passed, so a[0] is the output text in each parser.
    std::string name = def.name;
    ns[name.c_str()] = py::staticmethod(ctx.method(kOwner, std::move(def)));
  };
  add({"wlc_hostname_from_uptime", {output()}, "str", wlc_hostname_from_uptime});
  // Of the four parsers this one alone needs the module namespace, to look up ApRow when it is
  // called.
  add({"parse_ap_summary", {output()}, "List[ApRow]", ctx.with_globals(parse_ap_summary)});
  add({"parse_total_ap_cnt_from_tag_summary",
       {output()},
       "Optional[int]",
       parse_total_ap_cnt_from_tag_summary});
  add({"parse_ap_names_from_tag_summary",
       {output(), pyglue::arg("site_tag", Kind::str)},
       "List[str]",
       parse_ap_names_from_tag_summary});
  ctx.bind(kOwner, make_class(kOwner, py::tuple(), ns));
}

}  // namespace sweep

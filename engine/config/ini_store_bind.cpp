// engine/config/ini_store_bind.cpp: IniStore, the INI configuration store with its legacy
// conversion, defaults, migration of the old controller address key and scrambled secrets.
//
// All state lives in the instance attributes `path` and `cfg` (a real ConfigParser), so the host
// may read and change them; methods reach each other through attribute lookup on the object.
#include "engine/config/ini_file_bind.h"
#include "engine/config/ini_store.h"
#include "engine/config/secrets.h"
#include "engine/module_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::from_utf8;
using pyglue::Kind;

constexpr const char* kOwner = "IniStore";

/// `key.lower()` contains a secret marker; a key that is not an exact str answers (or fails)
/// through its own lower() and `in`, as in Python.
bool is_secret(py::handle key) {
  if (PyUnicode_CheckExact(key.ptr())) return is_secret_key(pyglue::utf8(key));
  py::object lowered = key.attr("lower")();
  for (std::string_view marker : kSecretKeyMarkers) {
    if (pyglue::contains(lowered, from_utf8(marker))) return true;
  }
  return false;
}

/// The value to store: a secret text value not yet in the stored form is scrambled.
py::object stored_value(const py::dict& g, py::handle key, py::object val) {
  if (!is_secret(key) || !PyUnicode_Check(val.ptr())) return val;
  if (py::bool_(val.attr("startswith")(global(g, "ENC_PREFIX")))) return val;
  return global(g, "encrypt_value")(val);
}

/// `in` counts the parser's DEFAULT section as present, so a value set there becomes a default
/// instead of failing in add_section().
void add_section_if_missing(const py::object& cfg, py::handle sec) {
  if (!pyglue::contains(cfg, sec)) cfg.attr("add_section")(sec);
}

/// The store's rules working on the ConfigParser `cfg`.
StoreParser parser_of(const py::object& cfg) {
  return {
      [cfg](std::string_view sec) { return truthy(cfg.attr("has_section")(from_utf8(sec))); },
      [cfg](std::string_view sec) { cfg.attr("add_section")(from_utf8(sec)); },
      [cfg](std::string_view sec, std::string_view key) {
        return truthy(cfg.attr("has_option")(from_utf8(sec), from_utf8(key)));
      },
      [cfg](const Setting& s) {
        cfg.attr("set")(from_utf8(s.section), from_utf8(s.key), from_utf8(s.value));
      },
      [cfg](const KeyRename& r) {
        py::str section = from_utf8(r.section), old_key = from_utf8(r.old_key);
        cfg.attr("set")(section, from_utf8(r.new_key), cfg.attr("get")(section, old_key));
        cfg.attr("remove_option")(section, old_key);
      },
  };
}

py::object init(const py::dict& g, Args& a) {
  py::object self = a[0], path = a[1];
  self.attr("path") = path;
  self.attr("cfg") =
      global(g, "configparser").attr("ConfigParser")(py::arg("interpolation") = py::none());
  if (py::bool_(global(g, "os").attr("path").attr("exists")(path))) {
    if (read_ini_file(g, self.attr("cfg"), path) == IniRead::legacy) {
      self.attr("_convert_legacy_to_ini")();
    }
  }
  self.attr("_ensure_defaults")();
  if (rename_old_key(parser_of(self.attr("cfg")), kControllerAddressRename)) self.attr("save")();
  return py::none();
}

py::object convert_legacy_to_ini(const py::dict& g, Args& a) {
  py::object self = a[0], path = self.attr("path");
  const std::string text = pyglue::utf8(read_legacy_text(path));
  std::vector<LegacySection> sections = convert_legacy_config(text, pyglue::python_unicode_db());
  keep_legacy_backup(g, path);
  // The legacy file held its passwords in plain text, readable by whoever its mode let in; the
  // INI form that replaces it is the owner's alone, and the save keeps that.
  restrict_to_owner(g, path);
  py::object cfg = self.attr("cfg");
  for (const LegacySection& section : sections) {
    py::dict entries;
    for (const auto& [key, value] : section.entries) {
      entries[from_utf8(key)] = from_utf8(value);
    }
    // Item assignment replaces the section's content, keeping its place among the sections.
    cfg[from_utf8(section.name)] = entries;
  }
  self.attr("save")();
  return py::none();
}

py::object ensure_defaults(Args& a) {
  py::object self = a[0];
  if (add_missing_defaults(parser_of(self.attr("cfg")))) self.attr("save")();
  return py::none();
}

py::object save(const py::dict& g, Args& a) {
  py::object self = a[0];
  write_ini_file(g, self.attr("cfg"), self.attr("path"));
  return py::none();
}

py::object get(const py::dict& g, Args& a) {
  py::object val = a[0].attr("cfg").attr("get")(a[1], a[2], py::arg("fallback") = a[3]);
  if (!is_secret(a[2])) return val;
  return global(g, "decrypt_value")(val);
}

py::object set(const py::dict& g, Args& a) {
  py::object cfg = a[0].attr("cfg");
  add_section_if_missing(cfg, a[1]);
  cfg.attr("set")(a[1], a[2], stored_value(g, a[2], a[3]));
  return py::none();
}

py::object bulk_set(const py::dict& g, Args& a) {
  py::object cfg = a[0].attr("cfg");
  add_section_if_missing(cfg, a[1]);
  // Python's own items() iterator, so a mapping changed on the way fails as in a for loop.
  for (py::handle item : a[2].attr("items")()) {
    py::object key = item[py::int_(0)], val = item[py::int_(1)];
    cfg.attr("set")(a[1], key, stored_value(g, key, val));
  }
  return py::none();
}

}  // namespace

void bind_ini_store(const ModuleContext& ctx) {
  auto self = [] { return pyglue::arg("self"); };
  auto text = [](const char* name) { return pyglue::arg(name, Kind::str); };
  py::dict ns;
  ns["__doc__"] = kIniStoreDoc;
  auto add = [&](pyglue::Def def) { ctx.add_method(ns, kOwner, std::move(def)); };
  add({"__init__", {self(), text("path")}, std::nullopt, ctx.with_globals(init)});
  add({"_convert_legacy_to_ini", {self()}, std::nullopt, ctx.with_globals(convert_legacy_to_ini)});
  add({"_ensure_defaults", {self()}, std::nullopt, ensure_defaults});
  add({"save", {self()}, std::nullopt, ctx.with_globals(save)});
  add({"get",
       {self(), text("sec"), text("key"), text("default").defaults_to(from_utf8(kNoDefault))},
       "str",
       ctx.with_globals(get)});
  add({"set",
       {self(), text("sec"), text("key"), text("val")},
       std::nullopt,
       ctx.with_globals(set)});
  add({"bulk_set",
       {self(), text("sec"), pyglue::arg("mapping", Kind::dict, "Dict[str, str]")},
       std::nullopt,
       ctx.with_globals(bulk_set)});
  ctx.bind(kOwner, make_class(kOwner, py::tuple(), ns));
}

}  // namespace sweep

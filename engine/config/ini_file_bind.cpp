// engine/config/ini_file_bind.cpp: reading and writing config.ini for IniStore.
#include "engine/config/ini_file_bind.h"

namespace sweep {
namespace {

py::object builtin(const char* name) { return py::module_::import("builtins").attr(name); }

/// Runs `use()`, then closes `file` as a `with` block does; an error of `use` wins over one of
/// close().
template <typename Use>
void closing(const py::object& file, Use&& use) {
  try {
    use();
  } catch (...) {
    try {
      file.attr("close")();
    } catch (py::error_already_set&) {
    }
    throw;
  }
  file.attr("close")();
}

/// A new, exclusively created text file beside `target`, its name stored in `tmp`.
py::object create_temporary(const py::object& os, const py::object& target, py::object& tmp) {
  for (;;) {
    tmp = target + py::str(".") + os.attr("urandom")(4).attr("hex")() + py::str(".tmp");
    try {
      // Mode "x" creates the file as open(path, "w") would (permissions from the umask).
      return builtin("open")(tmp, "x", py::arg("encoding") = "utf-8");
    } catch (py::error_already_set& e) {
      if (!e.matches(PyExc_FileExistsError)) throw;
    }
  }
}

/// Gives `tmp` the permission bits of the file it replaces, so a config.ini that the user locked
/// down stays locked down.
void keep_mode(const py::object& os, const py::object& target, const py::object& tmp) {
  py::object st;
  try {
    st = os.attr("stat")(target);
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_FileNotFoundError)) throw;
    return;
  }
  py::object mode = st.attr("st_mode");
  os.attr("chmod")(tmp, mode & py::int_(07777));
}

}  // namespace

IniRead read_ini_file(const py::dict& g, const py::object& cfg, const py::object& path) {
  // The file is opened here rather than by cfg.read(), which skips a file it cannot open: the
  // defaults would then be saved over settings that are merely unreadable for the moment.
  // "utf-8-sig" drops a byte-order mark, behind which the first header would not be recognised
  // and an INI file would be taken for a legacy one.
  py::object file = builtin("open")(path, py::arg("encoding") = "utf-8-sig");
  py::object missing_header = global(g, "configparser").attr("MissingSectionHeaderError");
  IniRead result = IniRead::ini;
  closing(file, [&] {
    try {
      cfg.attr("read_file")(file, py::arg("source") = path);
    } catch (py::error_already_set& e) {
      if (!e.matches(missing_header)) throw;
      result = IniRead::legacy;
    }
  });
  return result;
}

py::str read_legacy_text(const py::object& path) {
  py::object file =
      builtin("open")(path, "r", py::arg("encoding") = "utf-8-sig", py::arg("errors") = "ignore");
  py::object text;
  closing(file, [&] { text = file.attr("read")(); });
  return text;
}

void keep_legacy_backup(const py::object& path) {
  py::module_::import("shutil").attr("copy2")(path, path + py::str(".legacy.bak"));
}

void write_ini_file(const py::dict& g, const py::object& cfg, const py::object& path) {
  py::object os = global(g, "os");
  py::object os_path = os.attr("path");
  py::object folder = os_path.attr("dirname")(path);
  // A bare file name lives in the current folder, which exists already.
  if (py::bool_(folder)) os.attr("makedirs")(folder, py::arg("exist_ok") = true);
  // Written through a symbolic link, the link stays and the file it points to is replaced.
  py::object target = os_path.attr("realpath")(path);
  py::object tmp;
  py::object file = create_temporary(os, target, tmp);
  try {
    closing(file, [&] {
      cfg.attr("write")(file);
      file.attr("flush")();
      os.attr("fsync")(file.attr("fileno")());
    });
    keep_mode(os, target, tmp);
    os.attr("replace")(tmp, target);
  } catch (...) {
    try {
      os.attr("remove")(tmp);
    } catch (py::error_already_set&) {
    }
    throw;
  }
}

}  // namespace sweep

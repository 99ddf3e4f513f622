// engine/config/ini_file_bind.cpp: reading and writing config.ini for IniStore.
#include "engine/config/ini_file_bind.h"

#include <optional>

#include "engine/config/ini_store.h"
#include "engine/module_bind.h"
#include "pyglue/files_bind.h"

namespace sweep {
namespace {

/// The permission bits of the file at `target`, or nullopt when there is none.
std::optional<unsigned> existing_mode(const py::object& os, const py::object& target) {
  py::object st;
  try {
    st = os.attr("stat")(target);
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_FileNotFoundError)) throw;
    return std::nullopt;
  }
  return permission_bits(py::cast<unsigned long>(st.attr("st_mode")));
}

/// A new, exclusively created file beside `target`, open for writing; its name is stored in
/// `tmp`. It has the permission bits `mode` (narrowed by the umask) from its creation on, so no
/// byte written to it is ever readable by more than `mode` allows.
int create_temporary(const py::object& os, const py::object& target, unsigned mode,
                     py::object& tmp) {
  // O_BINARY (Windows): the file object above the descriptor translates line ends itself.
  py::object flags = os.attr("O_WRONLY") | os.attr("O_CREAT") | os.attr("O_EXCL") |
                     builtin("getattr")(os, "O_BINARY", 0);
  for (;;) {
    tmp = pyglue::from_utf8(temporary_path(
        pyglue::utf8(target), text_form(os.attr("urandom")(kTemporaryTagBytes).attr("hex")())));
    try {
      return py::cast<int>(os.attr("open")(tmp, flags, mode));
    } catch (py::error_already_set& e) {
      if (!e.matches(PyExc_FileExistsError)) throw;
    }
  }
}

enum class Content { text, bytes };

/// Replaces the name `target` by a new file holding what `fill` writes into an open file object:
/// through a temporary file in the same folder and an atomic replace, so that `target` holds
/// either its old or its whole new content, with the permission bits `modes` and, when `times_ns`
/// is not None, those access and modification times. A symbolic link at `target` is replaced
/// itself, never followed.
template <typename Fill>
void replace_file(const py::object& os, const py::object& target, SaveModes modes, Content content,
                  Fill&& fill, const py::object& times_ns = py::none()) {
  py::object tmp;
  int fd = create_temporary(os, target, modes.create, tmp);
  try {
    py::object file;
    try {
      file = pyglue::open_file(
          py::int_(fd), content == Content::text ? pyexact::kWriteUtf8 : pyexact::kWriteBytes);
    } catch (py::error_already_set&) {
      os.attr("close")(fd);
      throw;
    }
    pyglue::with_block(file, [&](const py::object& f) {
      fill(f);
      f.attr("flush")();
      os.attr("fsync")(f.attr("fileno")());
    });
    // Exact bits, whatever the umask took away at creation.
    os.attr("chmod")(tmp, modes.final);
    if (!times_ns.is_none()) os.attr("utime")(tmp, py::arg("ns") = times_ns);
    os.attr("replace")(tmp, target);
  } catch (...) {
    try {
      os.attr("remove")(tmp);
    } catch (py::error_already_set&) {
    }
    throw;
  }
}

}  // namespace

IniRead read_ini_file(const py::dict& g, const py::object& cfg, const py::object& path) {
  // The file is opened here rather than by cfg.read(), which skips a file it cannot open: the
  // defaults would then be saved over settings that are merely unreadable for the moment.
  // "utf-8-sig" drops a byte-order mark, behind which the first header would not be recognised
  // and an INI file would be taken for a legacy one.
  py::object file = pyglue::open_file(path, pyexact::kReadUtf8Sig);
  py::object missing_header = global(g, "configparser").attr("MissingSectionHeaderError");
  IniRead result = IniRead::ini;
  pyglue::with_block(file, [&](const py::object& f) {
    try {
      cfg.attr("read_file")(f, py::arg("source") = path);
    } catch (py::error_already_set& e) {
      if (!e.matches(missing_header)) throw;
      result = IniRead::legacy;
    }
  });
  return result;
}

py::str read_legacy_text(const py::object& path) {
  py::object file = pyglue::open_file(path, pyexact::kReadUtf8SigLossy);
  py::object text;
  pyglue::with_block(file, [&](const py::object& f) { text = f.attr("read")(); });
  return text;
}

void keep_legacy_backup(const py::dict& g, const py::object& path) {
  py::object os = global(g, "os");
  // The name is replaced, never written through: a symbolic link planted there would otherwise
  // receive the plain-text passwords wherever it points.
  py::object backup = path + pyglue::from_utf8(kLegacyBackupSuffix);
  py::object times = os.attr("stat")(path);
  // The legacy file holds its passwords in plain text: the backup is the owner's alone, also when
  // it replaces an older backup that was not. It tells when the legacy file was last changed, as
  // a copy with its times does.
  replace_file(
      os, backup, {kOwnerOnlyMode, kOwnerOnlyMode}, Content::bytes,
      [&](const py::object& file) {
        py::object source = pyglue::open_file(path, pyexact::kReadBytes);
        pyglue::with_block(source, [&](const py::object& src) {
          py::module_::import("shutil").attr("copyfileobj")(src, file);
        });
      },
      py::make_tuple(times.attr("st_atime_ns"), times.attr("st_mtime_ns")));
}

void restrict_to_owner(const py::dict& g, const py::object& path) {
  global(g, "os").attr("chmod")(path, kOwnerOnlyMode);
}

void write_ini_file(const py::dict& g, const py::object& cfg, const py::object& path) {
  py::object os = global(g, "os");
  py::object os_path = os.attr("path");
  py::object folder = os_path.attr("dirname")(path);
  // A bare file name lives in the current folder, which exists already. A new folder gets the
  // bits the umask gives: the folder is the host's, only the file is the store's.
  if (py::bool_(folder)) os.attr("makedirs")(folder, py::arg("exist_ok") = true);
  // Written through a symbolic link, the link stays and the file it points to is replaced.
  py::object target = os_path.attr("realpath")(path);
  replace_file(os, target, save_modes(existing_mode(os, target)), Content::text,
               [&](const py::object& file) { cfg.attr("write")(file); });
}

}  // namespace sweep

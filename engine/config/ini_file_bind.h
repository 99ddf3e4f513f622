// engine/config/ini_file_bind.h: reading and writing config.ini for IniStore: the INI read that
// tells a legacy file apart, the legacy text, its backup, and the atomic save that keeps the
// secrets from other users.
#pragma once

#include "engine/module_bind.h"

namespace sweep {

enum class IniRead { ini, legacy };

/// Reads the existing file at `path` into the ConfigParser `cfg` (a UTF-8 byte-order mark is
/// skipped). `legacy` when the file has a value line before any section header; every other
/// error, an unreadable file above all, propagates with the file untouched.
IniRead read_ini_file(const py::dict& g, const py::object& cfg, const py::object& path);

/// The text of the legacy file at `path`, without a byte-order mark, invalid UTF-8 dropped.
py::str read_legacy_text(const py::object& path);

/// Copies the file at `path` to `path` + ".legacy.bak" (replacing an older copy) with its times,
/// before the conversion rewrites it; the copy is readable and writable by the owner alone. The
/// name is replaced by a new file, so a symbolic link planted under it is never followed.
void keep_legacy_backup(const py::dict& g, const py::object& path);

/// Makes the file at `path` readable and writable by its owner alone.
void restrict_to_owner(const py::dict& g, const py::object& path);

/// Writes `cfg` in its own INI form to `path` (UTF-8, platform line ends) through a temporary
/// file in the same folder and an atomic replace, so `path` holds either the old or the new
/// content; creates the folder. A new file is the owner's alone, an existing one keeps its
/// permission bits, and the temporary is never readable by more than either (save_modes).
void write_ini_file(const py::dict& g, const py::object& cfg, const py::object& path);

}  // namespace sweep

// engine/config/ini_file.h: the files of config.ini's saves: the permission bits of the files that
// hold secrets (config.ini and the backup of a converted legacy file), the name of that backup and
// of the temporary file that a save fills before it replaces the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sweep {

/// Read and write for the owner alone.
inline constexpr unsigned kOwnerOnlyMode = 0600;

struct SaveModes {
  unsigned create;  // the temporary file is created with these bits, before anything is written
  unsigned final;   // and carries these when it replaces the file
};

/// The modes of a save that replaces a file with the permission bits `existing`, or creates a new
/// file (nullopt). A new file is the owner's alone; an existing one keeps its bits (the owner's
/// choice), but while the temporary fills up it is never readable by more than the owner, nor by
/// more than the existing file allows.
SaveModes save_modes(std::optional<unsigned> existing);

/// Appended to a legacy file's path, the name of the copy kept before its conversion.
inline constexpr std::string_view kLegacyBackupSuffix = ".legacy.bak";

/// The temporary file beside `target` that a save fills: `target`, ".", the random `tag`, ".tmp".
std::string temporary_path(std::string_view target, std::string_view tag);

}  // namespace sweep

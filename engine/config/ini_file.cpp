// engine/config/ini_file.cpp: the files of config.ini's saves.
#include "engine/config/ini_file.h"

namespace sweep {

SaveModes save_modes(std::optional<unsigned> existing) {
  if (!existing) return {kOwnerOnlyMode, kOwnerOnlyMode};
  // The mask only removes bits: 0644 is created as 0600 and ends as 0644, while 0440 is created as
  // 0400.
  return {*existing & kOwnerOnlyMode, *existing};
}

std::string legacy_backup_path(std::string_view path) { return std::string(path) + ".legacy.bak"; }

std::string temporary_path(std::string_view target, std::string_view tag) {
  // "config.ini" with tag "ab" gives "config.ini.ab.tmp".
  return std::string(target) + "." + std::string(tag) + ".tmp";
}

}  // namespace sweep

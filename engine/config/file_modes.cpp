// engine/config/file_modes.cpp: the permission bits of the files that hold secrets.
#include "engine/config/file_modes.h"

namespace sweep {

SaveModes save_modes(std::optional<unsigned> existing) {
  if (!existing) return {kOwnerOnlyMode, kOwnerOnlyMode};
  return {*existing & kOwnerOnlyMode, *existing};
}

}  // namespace sweep

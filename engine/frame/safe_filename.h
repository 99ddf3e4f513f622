// engine/frame/safe_filename.h: the safe file-name stem made from an arbitrary name (an AP name).
#pragma once

#include <string>
#include <string_view>

#include "pyglue/text.h"

namespace sweep {

/// The stem of `name` (UTF-8) that re.sub(r"[^\w\-.]", "_", name).rstrip(".")[:120] gives on
/// str: one underscore per character outside \w, "-" and ".", trailing dots removed, at most
/// 120 characters; "UNKNOWN" when nothing is left. Never fails.
std::string safe_filename(std::string_view name, const pyglue::text::UnicodeDb& db);

}  // namespace sweep

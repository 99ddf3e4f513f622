// engine/frame/paths.h: where the engine keeps its files: the base directory of a packaged
// executable, the date folder of a day and the safe file-name stem of an arbitrary name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pyexact/text.h"

namespace sweep {

/// The folders below the base directory: the configuration (CONFD) and the runs' data
/// (DATA_ROOT).
inline constexpr std::string_view kConfigFolder = "confd";
inline constexpr std::string_view kDataFolder = "data";

/// The docstring of get_app_base_dir.
extern const char* const kBaseDirDoc;

/// Which ancestor of a packaged executable is the base directory, given the names of the folder
/// that holds it and of the folder above, and how many ancestors it has: inside an application
/// bundle (".../Tool.app/Contents/MacOS/Tool", names compared case-sensitively) the folder that
/// holds the bundle, the fourth ancestor (index 3), or the root when the bundle lies directly
/// under it; nullopt outside a bundle, where the base directory is the executable's own folder.
std::optional<std::size_t> bundle_base_ancestor(std::string_view folder_name,
                                                std::string_view parent_name,
                                                std::size_t ancestors);

/// The three folder names below DATA_ROOT of a date: the year in four digits, the month and the
/// day in two, zero-padded (format(year, "04d"), format(month, "02d"), format(day, "02d")).
std::array<std::string, 3> date_folder_names(long year, long month, long day);

/// The stem of `name` (UTF-8) that re.sub(r"[^\w\-.]", "_", name).rstrip(".")[:120] gives on
/// str: one underscore per character outside \w, "-" and ".", trailing dots removed, at most
/// 120 characters; "UNKNOWN" when nothing is left. Never fails.
std::string safe_filename_stem(std::string_view name, const pyexact::text::UnicodeDb& db);

}  // namespace sweep

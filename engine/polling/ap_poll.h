// engine/polling/ap_poll.h: the poll of one AP: the commands that prepare and identify it, its
// statuses, and the name of its log file. The pieces of the log file's run records are those of
// every command list (engine/command_list/command_list.h).
#pragma once

#include <string>
#include <string_view>

namespace sweep {

/// The SSH pre-check waits at most 5 seconds; a failed check is logged, not fatal.
inline constexpr int kPortCheckTimeout = 5;

/// Paging off: the long form first, the short one when it fails, each read within 30 seconds.
inline constexpr const char* kPagingOff = "terminal length 0";
inline constexpr const char* kPagingOffShort = "term len 0";
inline constexpr int kPagingReadTimeout = 30;

/// The commands that identify the AP, each read within 120 seconds.
inline constexpr const char* kInventoryCommand = "show inventory";
inline constexpr const char* kVersionCommand = "show version";
inline constexpr int kIdentifyReadTimeout = 120;

/// What the run header says of a value that the AP's output does not give.
inline constexpr std::string_view kUnknown = "UNKNOWN";

/// Whether a model number found in "show version" replaces the row's model: not when its
/// upper-cased form (`upper_model`, as str.upper() gives it) is "UNKNOWN".
bool takes_model_number(std::string_view upper_model);

/// The log file name: the device label, "_", the AP's safe name stem and ".log". Path
/// separators ("/", "\") and NUL in the label become "_", and so does ":" where paths have drive
/// letters, so no label leads outside the run folder.
std::string log_file_name(std::string_view device, std::string_view safe_name, bool drive_letters);

/// Whether the runtime's os.name (`os_name`) is that of a system whose paths have drive letters.
bool has_drive_letters(std::string_view os_name);

}  // namespace sweep

// engine/polling/ap_poll.h: the poll of one AP: its SSH session (parameters, the send fallback),
// the commands that prepare and identify it, what identifies it in
// their output, and the name of its log file. The pieces of the log file's run records are those
// of every command list (engine/command_list/command_list.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pyexact/text.h"

namespace sweep {

/// The configuration section and keys of the APs' login.
inline constexpr const char* kApSection = "AP";
inline constexpr const char* kApUserKey = "ap_user";
inline constexpr const char* kApPasswordKey = "ap_pasw";
inline constexpr const char* kApEnableKey = "ap_enable";

/// "cisco_xe" when one of `fragments` occurs anywhere in the upper-cased model, else
/// "cisco_ios".
const char* ap_device_type(std::string_view upper_model, const std::vector<std::string>& fragments);

/// Whether a failed send_command gave up waiting for the prompt (its error text holds "Pattern
/// not detected"), so that the command is sent again without a prompt test.
bool needs_timing_fallback(std::string_view error_text);

// --- Identification ------------------------------------------------------------------------
// Each search gives what the runtime's re.search gives for its pattern (first match anywhere,
// \s and \S on Unicode whitespace), or nothing.

/// What identifies an AP, each a view into the output it was found in:
/// - serial: group 1 of SN:\s*([A-Za-z0-9]+) in "show inventory";
/// - inventory_model: group 1 of PID:\s*([A-Za-z0-9\-]+) in "show inventory" (no blanks to trim);
/// - running_image: group 1 of "AP Running Image\s*:\s*(.*)" in "show version", trimmed;
/// - model_number: group 1 of [Mm]odel\s+[Nn]umber\s*:\s*(\S+) in "show version".
struct ApIdentity {
  std::optional<std::string_view> serial, inventory_model, running_image, model_number;
};

/// The AP's identity in the outputs of "show inventory" and "show version".
ApIdentity identify_ap(std::string_view inventory, std::string_view version,
                       const pyexact::text::UnicodeDb& db);

// --- The poll ------------------------------------------------------------------------------

/// What the TypeError of a transfer whose output is no text calls that output.
inline constexpr const char* kTransferOutputName = "transfer output";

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

/// The time stamp of the line logged before each command.
inline constexpr const char* kCommandStampFormat = "%Y-%m-%d %H:%M:%S";

/// The run header of an AP's log file (command_list::run_header); its version is the running
/// image and its serial number the one in "show inventory", each "UNKNOWN" when not found.
std::string ap_run_header(std::string_view timestamp, std::string_view device,
                          std::string_view hostname, std::string_view model, std::string_view ip,
                          const ApIdentity& id);

/// The record written before a transfer's output: its result line (transfer_result) in the
/// transfer-result piece of the log file.
std::string transfer_record(std::string_view output, const pyexact::text::UnicodeDb& db);

/// Whether a model number found in "show version" replaces the row's model: not when its
/// upper-cased form (`upper_model`, as str.upper() gives it) is "UNKNOWN".
bool takes_model_number(std::string_view upper_model);

/// The model a successful poll reports: the PID of "show inventory"; empty when there is none,
/// and the row's model as it stands after the poll (a model number may have replaced it) is
/// reported.
std::optional<std::string_view> reported_model(const ApIdentity& id);

/// The log file name: the device label, "_", the AP's safe name stem and ".log". Path
/// separators ("/", "\") and NUL in the label become "_", and so does ":" where paths have drive
/// letters, so no label leads outside the run folder.
std::string log_file_name(std::string_view device, std::string_view safe_name, bool drive_letters);

/// Whether the runtime's os.name (`os_name`) is that of a system whose paths have drive letters.
bool has_drive_letters(std::string_view os_name);

}  // namespace sweep

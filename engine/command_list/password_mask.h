// engine/command_list/password_mask.h: how an SFTP password command ("ip sftp password X" and the
// other spellings the device accepts, engine/command_list/sftp_password_command.h), and device text
// that echoes a password, are shown in log lines and log files, so that the file server's password
// never reaches either.
#pragma once

#include <string>
#include <string_view>

#include "pyexact/text.h"

namespace sweep {

/// A fixed mask: its length says nothing about the password's.
inline constexpr std::string_view kPasswordMask = "********";

/// `command` (the text sent to the device) as logs show it: for a password command, the command up
/// to its password followed by the mask ("ip sftp password ********"); any other command
/// unchanged.
std::string shown_command(std::string_view command);

/// A command-list entry as logs show it: when the command the entry sends (trimmed, or the inner
/// text of a %...% entry) is a password command, the entry up to the password followed by the
/// mask; any other entry unchanged.
std::string shown_entry(std::string_view entry, const pyexact::text::UnicodeDb& db);

/// The output of `command` as the log file keeps it: for a password command, every occurrence
/// of its password (a device that echoes it) replaced by the mask; otherwise unchanged.
std::string shown_output(std::string_view command, std::string_view output);

/// `text` with every occurrence of `password` replaced by the mask; unchanged for an empty
/// password.
std::string masked_password(std::string_view text, std::string_view password);

}  // namespace sweep

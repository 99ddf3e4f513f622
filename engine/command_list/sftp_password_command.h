// engine/command_list/sftp_password_command.h: which commands set the SFTP password of an AP, read
// the way the device reads a command line, and where their password lies. Every place that shows a
// command (log lines, AP logs, the controller's output file) hides the password by this one rule.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace sweep {

/// An SFTP password command, seen as the device reads it.
struct SftpPasswordCommand {
  /// The command is shown up to here (its words and the blank or tab after the password
  /// keyword), the mask in place of the rest.
  std::size_t shown_up_to;
  /// The password as the device takes it: the rest of the line, the blanks and tabs before it
  /// skipped. A view into the command; empty when nothing follows.
  std::string_view password;
};

/// `command` as an SFTP password command, or nothing for any other command.
///
/// The device splits a command line into words on runs of blanks and tabs, reads its keywords in
/// either case, and takes any leading part of a keyword that no other keyword in the same place
/// shares. After "ip sftp" only "password" and "username" follow, so a single "p" already names
/// the password. A password command is therefore: blanks or tabs, "ip", blanks or tabs, "sftp",
/// blanks or tabs, a leading part of "password" (one letter at least, any case) and a blank or
/// tab; whatever follows is the password. "ip sftp password X" is shown as "ip sftp password "
/// and the mask, as it always was.
std::optional<SftpPasswordCommand> sftp_password_command(std::string_view command);

}  // namespace sweep

// engine/command_list/password_mask.cpp: the masked form of SFTP password commands and of echoed
// passwords.
#include "engine/command_list/password_mask.h"

#include "engine/command_list/sftp_password_command.h"
#include "engine/command_list/special_commands.h"

namespace sweep {

std::string shown_command(std::string_view command) {
  std::optional<SftpPasswordCommand> password_command = sftp_password_command(command);
  if (!password_command) return std::string(command);
  // The blank after the keyword is counted in shown_up_to, so "ip sftp pass X" keeps its first 13
  // characters and becomes "ip sftp pass ********".
  return std::string(command.substr(0, password_command->shown_up_to)) + std::string(kPasswordMask);
}

std::string shown_entry(std::string_view entry, const pyexact::text::UnicodeDb& db) {
  ClassifiedEntry classified = classify_entry(entry, db);
  // A wait's text is only its digits, so it holds no command to check for a password.
  if (classified.kind == ClassifiedEntry::Kind::wait) return std::string(entry);
  std::optional<SftpPasswordCommand> password_command = sftp_password_command(classified.text);
  if (!password_command) return std::string(entry);
  // The command is a view into the entry: keep what stands before it (blanks, a "%").
  std::size_t shown_up_to = static_cast<std::size_t>(classified.text.data() - entry.data()) +
                            password_command->shown_up_to;
  // For "%ip sftp p X%" the command starts at offset 1 and is shown for 10 characters, so 11 are
  // kept: "%ip sftp p ********", without the closing "%".
  return std::string(entry.substr(0, shown_up_to)) + std::string(kPasswordMask);
}

std::string shown_output(std::string_view command, std::string_view output) {
  std::optional<SftpPasswordCommand> password_command = sftp_password_command(command);
  if (!password_command) return std::string(output);
  return masked_password(output, password_command->password);
}

std::string masked_password(std::string_view text, std::string_view password) {
  // An empty password would match at every position without moving pos on, and the loop below
  // would never end.
  if (password.empty()) return std::string(text);
  std::string shown;
  std::size_t pos = 0;
  // The search resumes after each match in the original text, so inserted masks are never searched
  // themselves.
  for (std::size_t hit; (hit = text.find(password, pos)) != std::string_view::npos;
       pos = hit + password.size()) {
    shown.append(text.substr(pos, hit - pos));
    shown.append(kPasswordMask);
  }
  shown.append(text.substr(pos));
  return shown;
}

}  // namespace sweep

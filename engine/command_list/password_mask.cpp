// engine/command_list/password_mask.cpp: the masked form of "ip sftp password " commands and of
// echoed passwords.
#include "engine/command_list/password_mask.h"

#include "engine/command_list/special_commands.h"

namespace sweep {
namespace {

bool is_password_command(std::string_view command) {
  return command.substr(0, kSftpPasswordPrefix.size()) == kSftpPasswordPrefix;
}

}  // namespace

std::string shown_command(std::string_view command) {
  if (!is_password_command(command)) return std::string(command);
  return std::string(kSftpPasswordPrefix) + std::string(kPasswordMask);
}

std::string shown_entry(std::string_view entry, const pyexact::text::UnicodeDb& db) {
  ClassifiedEntry classified = classify_entry(entry, db);
  if (classified.kind == ClassifiedEntry::Kind::wait || !is_password_command(classified.text)) {
    return std::string(entry);
  }
  // The command is a view into the entry: keep what stands before it (blanks, a "%").
  std::size_t prefix_end =
      static_cast<std::size_t>(classified.text.data() - entry.data()) + kSftpPasswordPrefix.size();
  return std::string(entry.substr(0, prefix_end)) + std::string(kPasswordMask);
}

std::string shown_output(std::string_view command, std::string_view output) {
  if (!is_password_command(command)) return std::string(output);
  return masked_password(output, command.substr(kSftpPasswordPrefix.size()));
}

std::string masked_password(std::string_view text, std::string_view password) {
  if (password.empty()) return std::string(text);
  std::string shown;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(password, pos)) != std::string_view::npos;
       pos = hit + password.size()) {
    shown.append(text.substr(pos, hit - pos));
    shown.append(kPasswordMask);
  }
  shown.append(text.substr(pos));
  return shown;
}

}  // namespace sweep

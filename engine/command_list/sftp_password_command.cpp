// engine/command_list/sftp_password_command.cpp: SFTP password commands as the device reads them.
#include "engine/command_list/sftp_password_command.h"

namespace sweep {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// The device reads keywords in ASCII, so only ASCII letters change case.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether `word` is `keyword`, or a leading part of it at least `shortest` characters long, in
/// either case.
bool names_keyword(std::string_view word, std::string_view keyword, std::size_t shortest) {
  if (word.size() < shortest || word.size() > keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ascii_lower(word[i]) != keyword[i]) return false;
  }
  return true;
}

/// The words of a command line, one after another, as the device splits them.
class Words {
 public:
  explicit Words(std::string_view line) : line_(line) {}

  /// The next word; empty at the end of the line.
  std::string_view next() {
    skip_blanks();
    std::size_t start = at_;
    while (at_ < line_.size() && !is_blank(line_[at_])) ++at_;
    return line_.substr(start, at_ - start);
  }

  /// Where the last word read ends.
  std::size_t position() const { return at_; }

  /// The rest of the line after the blanks and tabs that follow the last word.
  std::string_view rest() {
    skip_blanks();
    return line_.substr(at_);
  }

 private:
  void skip_blanks() {
    while (at_ < line_.size() && is_blank(line_[at_])) ++at_;
  }

  std::string_view line_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<SftpPasswordCommand> sftp_password_command(std::string_view command) {
  Words words(command);
  if (!names_keyword(words.next(), "ip", 2) || !names_keyword(words.next(), "sftp", 4) ||
      !names_keyword(words.next(), "password", 1)) {
    return std::nullopt;
  }
  // Without a blank after the keyword the line holds no password to hide.
  std::size_t keyword_end = words.position();
  if (keyword_end == command.size()) return std::nullopt;
  return SftpPasswordCommand{keyword_end + 1, words.rest()};
}

}  // namespace sweep

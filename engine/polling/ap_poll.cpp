// engine/polling/ap_poll.cpp: the poll of one AP: its session, its identification and its log
// file's name.
//
// The identification patterns are matched at every start position in turn, as re.search does.
// None of them needs backtracking: the character after each greedy \s* or \s+ can never be
// whitespace, so the longest run is the only one that can match.
#include "engine/polling/ap_poll.h"

#include "engine/command_list/command_list.h"
#include "engine/frame/ap_rows.h"
#include "engine/polling/interactive.h"

namespace sweep {

const char* ap_device_type(std::string_view upper_model,
                           const std::vector<std::string>& fragments) {
  return matches_any_fragment(upper_model, fragments) ? "cisco_xe" : "cisco_ios";
}

bool needs_timing_fallback(std::string_view error_text) {
  return error_text.find("Pattern not detected") != std::string_view::npos;
}

namespace {

namespace text = pyexact::text;
using text::UnicodeDb;

/// Advances `pos` past whitespace (\s); returns how many characters were skipped.
std::size_t skip_space(std::string_view s, std::size_t& pos, const UnicodeDb& db) {
  std::size_t count = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!text::is_space(text::next_code_point(s, next), db)) break;
    pos = next;
    ++count;
  }
  return count;
}

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// <label>\s*([A-Za-z0-9<extra>]+) at the first place where it matches.
std::optional<std::string_view> find_labelled_word(std::string_view s, std::string_view label,
                                                   char extra, const UnicodeDb& db) {
  for (std::size_t at = s.find(label); at != std::string_view::npos; at = s.find(label, at + 1)) {
    std::size_t pos = at + label.size();
    skip_space(s, pos, db);
    std::size_t start = pos;
    while (pos < s.size() && (is_ascii_alnum(s[pos]) || (extra && s[pos] == extra))) ++pos;
    if (pos > start) return s.substr(start, pos - start);
  }
  return std::nullopt;
}

/// Whether `word` (ASCII, lower case) stands at `pos` with its first letter in either case.
bool word_at(std::string_view s, std::size_t pos, std::string_view word) {
  if (pos + word.size() > s.size()) return false;
  char first = s[pos];
  if (first != word[0] && first != word[0] - 'a' + 'A') return false;
  return s.substr(pos + 1, word.size() - 1) == word.substr(1);
}

std::optional<std::string_view> find_serial_number(std::string_view inventory,
                                                   const UnicodeDb& db) {
  return find_labelled_word(inventory, "SN:", '\0', db);
}

std::optional<std::string_view> find_inventory_model(std::string_view inventory,
                                                     const UnicodeDb& db) {
  return find_labelled_word(inventory, "PID:", '-', db);
}

std::optional<std::string_view> find_running_image(std::string_view version, const UnicodeDb& db) {
  constexpr std::string_view kLabel = "AP Running Image";
  for (std::size_t at = version.find(kLabel); at != std::string_view::npos;
       at = version.find(kLabel, at + 1)) {
    std::size_t pos = at + kLabel.size();
    skip_space(version, pos, db);
    if (pos >= version.size() || version[pos] != ':') continue;
    ++pos;
    skip_space(version, pos, db);
    // (.*): the rest of the line; "." stops only at a line feed.
    std::size_t end = version.find('\n', pos);
    std::string_view rest = version.substr(pos, end == std::string_view::npos ? end : end - pos);
    return text::strip(rest, db);
  }
  return std::nullopt;
}

std::optional<std::string_view> find_model_number(std::string_view version, const UnicodeDb& db) {
  for (std::size_t at = 0; at < version.size(); ++at) {
    if (!word_at(version, at, "model")) continue;
    std::size_t pos = at + 5;
    if (skip_space(version, pos, db) == 0 || !word_at(version, pos, "number")) continue;
    pos += 6;
    skip_space(version, pos, db);
    if (pos >= version.size() || version[pos] != ':') continue;
    ++pos;
    skip_space(version, pos, db);
    std::size_t start = pos;
    while (pos < version.size()) {
      std::size_t next = pos;
      if (text::is_space(text::next_code_point(version, next), db)) break;
      pos = next;
    }
    if (pos > start) return version.substr(start, pos - start);
  }
  return std::nullopt;
}

}  // namespace

ApIdentity identify_ap(std::string_view inventory, std::string_view version, const UnicodeDb& db) {
  return {find_serial_number(inventory, db), find_inventory_model(inventory, db),
          find_running_image(version, db), find_model_number(version, db)};
}

std::string ap_run_header(std::string_view timestamp, std::string_view device,
                          std::string_view hostname, std::string_view model, std::string_view ip,
                          const ApIdentity& id) {
  return command_list::run_header({timestamp, device, hostname, model,
                                   id.running_image.value_or(kUnknown), ip,
                                   id.serial.value_or(kUnknown)});
}

std::string transfer_record(std::string_view output, const UnicodeDb& db) {
  return command_list::transfer_result_piece(transfer_result(output, db));
}

bool takes_model_number(std::string_view upper_model) { return upper_model != kUnknown; }

std::optional<std::string_view> reported_model(const ApIdentity& id) { return id.inventory_model; }

std::string log_file_name(std::string_view device, std::string_view safe_name, bool drive_letters) {
  std::string label(device);
  for (char& c : label) {
    if (c == '/' || c == '\\' || c == '\0' || (drive_letters && c == ':')) c = '_';
  }
  return label.append("_").append(safe_name).append(".log");
}

bool has_drive_letters(std::string_view os_name) { return os_name == "nt"; }

}  // namespace sweep

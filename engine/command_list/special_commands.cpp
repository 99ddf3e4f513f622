// engine/command_list/special_commands.cpp: waits and confirmed commands in a command list.
#include "engine/command_list/special_commands.h"

namespace sweep {
namespace {

namespace text = pyexact::text;

/// Matches `keyword` (ASCII, lower case) at `pos` as re.IGNORECASE does on str, where "s" also
/// matches U+017F (LATIN SMALL LETTER LONG S); advances `pos` on success.
bool match_keyword(std::string_view s, std::size_t& pos, std::string_view keyword) {
  std::size_t at = pos;
  for (char k : keyword) {
    if (at >= s.size()) return false;
    std::size_t next = at;
    char32_t c = text::next_code_point(s, next);
    bool same = c == static_cast<char32_t>(k) ||
                (k >= 'a' && k <= 'z' && c == static_cast<char32_t>(k - 'a' + 'A')) ||
                (k == 's' && c == 0x17F);
    if (!same) return false;
    at = next;
  }
  pos = at;
  return true;
}

/// The digits of a wait entry, or an empty view when `s` is no wait.
std::string_view wait_digits(std::string_view s, const text::UnicodeDb& db) {
  std::size_t pos = 0;
  if (!match_keyword(s, pos, "sleep")) {
    pos = 0;
    if (!match_keyword(s, pos, "pause")) return {};
  }
  if (pos >= s.size() || (s[pos] != '_' && s[pos] != '(')) return {};
  ++pos;
  std::size_t digits_start = pos;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!text::is_decimal(text::next_code_point(s, next), db)) break;
    pos = next;
  }
  std::string_view digits = s.substr(digits_start, pos - digits_start);
  if (digits.empty()) return {};
  if (pos < s.size() && s[pos] == ')') ++pos;
  // "$" also accepts one final line feed, which trimming has already removed.
  return pos == s.size() ? digits : std::string_view();
}

}  // namespace

const char* const kSpecialCmdCheckDoc =
    "\n        Checks for special command signatures.\n"
    "        Returns: (is_special, actual_cmd, needs_confirm, sleep_secs)\n"
    "\n"
    "        Signatures handled:\n"
    "          1. sleep_N  \xe2\x86\x92 sleep for N seconds  e.g. sleep_5\n"
    "          2. %cmd%    \xe2\x86\x92 send cmd + inject 'y' confirmation  e.g. %reload%\n"
    "        ";

bool rejects_wait(std::optional<std::int64_t> seconds) {
  return !seconds || *seconds > kLongestWait;
}

SpecialCheck special_check(ClassifiedEntry::Kind kind, std::optional<std::int64_t> seconds) {
  switch (kind) {
    case ClassifiedEntry::Kind::wait: {
      bool rejected = rejects_wait(seconds);
      return {true, false, false, !rejected, rejected};
    }
    case ClassifiedEntry::Kind::confirmed:
      return {true, true, true, false, false};
    case ClassifiedEntry::Kind::plain:
      break;
  }
  return {false, true, false, false, false};
}

ClassifiedEntry classify_entry(std::string_view entry, const text::UnicodeDb& db) {
  std::string_view trimmed = text::strip(entry, db);
  std::string_view digits = wait_digits(trimmed, db);
  if (!digits.empty()) return {ClassifiedEntry::Kind::wait, digits};
  if (trimmed.size() >= 2 && trimmed.front() == '%' && trimmed.back() == '%' &&
      text::code_point_count(trimmed) > 4) {
    return {ClassifiedEntry::Kind::confirmed,
            text::strip(trimmed.substr(1, trimmed.size() - 2), db)};
  }
  return {ClassifiedEntry::Kind::plain, trimmed};
}

}  // namespace sweep

// flashcheck/flash_checks.cpp: the flash-state checks.
#include "flashcheck/flash_checks.h"

#include <vector>

#include "flashcheck/text_search.h"
#include "pyexact/errors.h"
#include "pyexact/numbers.h"

namespace flashcheck {
namespace {

using pyexact::text::strip;

constexpr std::size_t kIntegrityWindow = 25;

/// The first line that contains the finder's needle, or empty.
std::optional<std::string_view> first_line_with(std::string_view text, const Finder& finder) {
  std::size_t at = finder.find(text);
  if (at == kNotFound) return std::nullopt;
  return line_around(text, at);
}

/// line.split(":")[1].strip(): the text between the first and second colon; empty without one.
std::optional<std::string_view> second_colon_field(std::string_view line,
                                                   const pyexact::text::UnicodeDb& db) {
  std::size_t first = line.find(':');
  if (first == kNotFound) return std::nullopt;
  std::string_view field = line.substr(first + 1);
  return strip(field.substr(0, field.find(':')), db);
}

/// line.strip() == "", deciding at the first character that is not white space.
bool is_blank(std::string_view line, const pyexact::text::UnicodeDb& db) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (!pyexact::text::is_space(pyexact::text::next_code_point(line, pos), db)) return false;
  }
  return true;
}

/// A character that lower() turns into the unit letter g, m or k (KELVIN SIGN U+212A gives k);
/// no other character lowers to one of them, to an ASCII digit or to the dot.
char unit_letter(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return '\0';
  char c = s[pos];
  if (c == 'g' || c == 'G') return 'g';
  if (c == 'm' || c == 'M') return 'm';
  if (c == 'k' || c == 'K') return 'k';
  if (s.substr(pos, 3) == "\xE2\x84\xAA") return 'k';
  return '\0';
}

}  // namespace

Finding version_check(std::string_view text, ImageSlot slot, const pyexact::text::UnicodeDb& db,
                      long max_digits) {
  constexpr Finder kPrimary("AP Running Image     :");
  constexpr Finder kBackup("Backup Boot Image    :");
  auto line = first_line_with(text, slot == ImageSlot::primary ? kPrimary : kBackup);
  if (!line) return {};
  std::string_view version = strip(after_first(*line, ':'), db);
  if (version.empty()) return {};
  return {std::string(version), version_is_buggy(version, slot, db, max_digits)};
}

bool cnssdaemon_log_present(std::string_view text) {
  constexpr Finder kLog("cnssdaemon.log");
  for (std::size_t at = kLog.find(text); at != kNotFound;) {
    if (contains(line_around(text, at), "root")) return true;
    at = kLog.find(text, next_line_start(text, at));
  }
  return false;
}

Finding current_boot_partition(std::string_view text, const pyexact::text::UnicodeDb& db) {
  constexpr Finder kBoot("BOOT path-list:");
  auto line = first_line_with(text, kBoot);
  if (!line) return {};
  std::string_view part = strip(after_first(*line, ':'), db);
  return {std::string(part), part == "part1"};
}

std::optional<bool> image_integrity_failed(std::string_view text,
                                           const pyexact::text::UnicodeDb& db) {
  constexpr Finder kMarker("show image integrity");
  std::size_t at = kMarker.find(text);
  if (at == kNotFound) return std::nullopt;
  std::vector<std::string_view> kept;
  std::size_t pos = next_line_start(text, at);
  for (std::size_t n = 0; n < kIntegrityWindow && pos < text.size(); ++n) {
    std::size_t end = next_line_start(text, pos);
    std::string_view line = text.substr(pos, end - pos);
    if (!is_blank(line, db)) kept.push_back(line);
    pos = end;
  }
  if (kept.size() < 9) return std::nullopt;
  // Kept lines 3-5 hold partition 1 (bin, ramfs, ioxtar) and 7-9 partition 2.
  // All six values are taken before any is judged: a line without a colon anywhere among them
  // leaves the state unjudged even after a value that is not "Good".
  bool all_good = true;
  for (std::size_t index : {2, 3, 4, 6, 7, 8}) {
    auto value = second_colon_field(kept[index], db);
    if (!value) return std::nullopt;
    all_good = all_good && *value == "Good";
  }
  return !all_good;
}

FreeSpace part2_mem_available_mb(std::string_view text, const pyexact::text::UnicodeDb& db) {
  constexpr Finder kPart2("/dev/ubivol/part2");
  auto line = first_line_with(text, kPart2);
  if (!line) return {};
  std::vector<std::string_view> fields = pyexact::text::split(*line, db);
  if (fields.size() < 4) return {};
  // The field holds no white space (split) and lower() changes only what unit_letter() knows.
  std::string_view field = fields[3];
  std::size_t digits = 0;
  while (digits < field.size() &&
         (field[digits] == '.' || (field[digits] >= '0' && field[digits] <= '9'))) {
    ++digits;
  }
  if (digits == 0) return {};
  std::string_view number = field.substr(0, digits);
  auto value = pyexact::numbers::python_float(number, db);
  if (!value) {
    throw pyexact::ValueError("could not convert string to float: '" + std::string(number) + "'");
  }
  double megabytes = *value;
  char unit = unit_letter(field, digits);
  if (unit == 'g') megabytes *= 1024;
  if (unit == 'k') megabytes /= 1024;
  return {megabytes, megabytes < 80.0};
}

}  // namespace flashcheck

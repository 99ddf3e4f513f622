// flashcheck/flash_checks.h: the flash and boot state of an AP, read from its log's text.
//
// Each check takes the decoded text of one log (pyexact::decode::text_mode_utf8_ignore) and
// answers as the line-by-line reading of the module's public check of the same name does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "flashcheck/version_verdict.h"
#include "pyexact/text.h"

namespace flashcheck {

/// A text found in the log and the flag judged from it; both empty when the log lacks it.
struct Finding {
  std::optional<std::string> text;
  std::optional<bool> flag;
};

/// The version after "AP Running Image     :" (primary) or "Backup Boot Image    :" (backup)
/// on the first line holding the marker, with its buggy flag; both empty without the line or
/// with an empty version.
Finding version_check(std::string_view text, ImageSlot slot, const pyexact::text::UnicodeDb& db,
                      long max_digits);

/// Whether a line holds both "cnssdaemon.log" and "root".
bool cnssdaemon_log_present(std::string_view text);

/// The partition after "BOOT path-list:" and whether it is "part1".
Finding current_boot_partition(std::string_view text, const pyexact::text::UnicodeDb& db);

/// Whether one of the six values of the "show image integrity" output is not "Good"; empty when
/// the output is missing, too short or malformed.
std::optional<bool> image_integrity_failed(std::string_view text,
                                           const pyexact::text::UnicodeDb& db);

struct FreeSpace {
  std::optional<double> megabytes;
  std::optional<bool> low;  // below 80 MB
};

/// The free space of "/dev/ubivol/part2" (fourth field, with unit g, m, k or none).
/// Throws pyexact::ValueError as float() does for a field such as "1.2.3M".
FreeSpace part2_mem_available_mb(std::string_view text, const pyexact::text::UnicodeDb& db);

}  // namespace flashcheck

// flashcheck/ap_status.h: one AP's findings, its status row and its recovery group.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "flashcheck/flash_checks.h"
#include "flashcheck/log_readers.h"
#include "pyexact/text.h"

namespace flashcheck {

/// The model signature of a log without a software banner.
inline constexpr const char* kUnknownModel = "UNKNOWN";
/// The text of a value that is missing (a status-row cell, a record's model or address).
inline constexpr const char* kMissingText = "";
/// The format code of the free megabytes in the status row, as format() takes it.
inline constexpr const char* kFreeMbFormat = ".2f";

/// Everything the analysis reads from one AP log.
struct ApFindings {
  std::string ap_name;    // the run header's hostname, else the log's file name
  std::string model_sig;  // "UNKNOWN" when the log has no software banner
  std::optional<bool> model_allowed;
  std::string ip;
  bool cnss = false;
  Finding primary, backup, boot_partition;
  std::optional<bool> integrity_failed;
  FreeSpace part2;
};

/// The name an AP is listed under: its run header's hostname, or the log's file name when the
/// header names none. A template, so that the analysis through readers a host replaced, whose
/// values are the runtime's objects, follows the same rule.
template <class Name>
Name listed_name(std::optional<Name> hostname, Name file_name) {
  return hostname ? std::move(*hostname) : std::move(file_name);
}

/// All checks on the decoded text of one log named `file_name`, in the order of the analysis.
/// Throws pyexact::ValueError as part2_mem_available_mb does.
ApFindings analyse_log(std::string_view text, std::string_view file_name,
                       const pyexact::text::UnicodeDb& db, long max_digits);

/// The recovery groups, in the order of the report; `none` places the AP in no group.
enum class RecoveryGroup {
  image_partition_swap,
  devshell,
  simple_archive_download,
  image_integrity_check_failed,
  partition_safe_but_clean_up_reccomended,
  none,
};
inline constexpr std::size_t kGroupCount = 5;

/// Below this many free megabytes on part2 an AP of any model needs the devshell recovery.
inline constexpr double kDevshellBelowMb = 20.0;

/// The decision order: integrity failure, then very low flash on any model, then the checked
/// models by cnss evidence, primary and backup image, boot partition and low flash.
///
/// `in` answers each question as the order asks it, and only as far as the order goes: the
/// native findings answer from an ApFindings, the glue of replaced readers from the values they
/// returned, with the runtime's own truth tests (which may run code or fail).
///   integrity_failed()     the integrity flag is True
///   free_mb_below(limit)   part2's free megabytes are known and below `limit`
///   model_allowed(), cnss(), primary_buggy(), booted_from_part1(), low_flash(), backup_buggy()
template <typename Findings>
RecoveryGroup decide_recovery(const Findings& in) {
  if (in.integrity_failed()) return RecoveryGroup::image_integrity_check_failed;
  if (in.free_mb_below(kDevshellBelowMb)) return RecoveryGroup::devshell;
  if (!in.model_allowed()) return RecoveryGroup::none;
  if (in.cnss() && in.primary_buggy()) {
    // A buggy primary booted from part1 with low flash; not booted from part1, or with enough
    // flash, the AP needs no recovery (the partition-safe-but-low group has no rule of its own).
    return in.booted_from_part1() && in.low_flash() ? RecoveryGroup::image_partition_swap
                                                    : RecoveryGroup::none;
  }
  return in.backup_buggy() ? RecoveryGroup::simple_archive_download : RecoveryGroup::none;
}

/// The decision order on the native findings of one log.
RecoveryGroup classify(const ApFindings& ap);

inline constexpr std::array<std::string_view, 10> kStatusHeaders = {
    "AP Name",      "Model",          "Primary Image",          "Primary Buggy", "Backup Image",
    "Backup Buggy", "Boot Partition", "Image Integrity Failed", "Part2 Free MB", "Low Memory"};
using StatusRow = std::array<std::string, kStatusHeaders.size()>;

/// The status row's texts, in the order of kStatusHeaders.
StatusRow status_row(const ApFindings& ap);

/// The text of a flag as str() gives it: "True", "False" or "None".
std::string flag_text(std::optional<bool> flag);
/// format(value, kFreeMbFormat).
std::string two_decimals(double value);

}  // namespace flashcheck

namespace flashcheck {

/// The keys of a vulnerable-AP record, in the order the record holds them.
inline constexpr const char* kRecordNameKey = "ap_name";
inline constexpr const char* kRecordModelKey = "ap_model";
inline constexpr const char* kRecordIpKey = "ap_ip";
inline constexpr const char* kRecordRecoveryKey = "recovery";

/// The "recovery" text of the vulnerable-AP records of each group.
inline constexpr std::array<std::string_view, kGroupCount> kRecoveryTexts = {
    "Recover with image partition swap",
    "Recover with devshell",
    "Safe state but AP has buggy image in the backup partition",
    "Image integrity check has failed for these APs",
    "Partition is safe but the flash storage is low",
};

}  // namespace flashcheck

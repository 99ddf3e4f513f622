// flashcheck/ap_status.cpp: findings, status row and decision order of one AP.
#include "flashcheck/ap_status.h"

#include <charconv>
#include <cmath>

namespace flashcheck {

// Fills one ApFindings from a single decoded text. classify() and status_row() then work from that
// result alone, so the log need not be read again.
ApFindings analyse_log(std::string_view text, std::string_view file_name,
                       const pyexact::text::UnicodeDb& db, long max_digits) {
  ApFindings ap;
  ap.ap_name = listed_name(hostname_from_run_header(text), std::string(file_name));
  ModelSignature model = model_from_log(text, db);
  // A log without a banner still gets a signature text, while model_allowed keeps whatever
  // model_from_log gave, empty included.
  ap.model_sig = model.signature ? *model.signature : kUnknownModel;
  ap.model_allowed = model.allowed;
  ap.ip = ip_from_text(text);
  ap.cnss = cnssdaemon_log_present(text);
  ap.primary = version_check(text, ImageSlot::primary, db, max_digits);
  ap.backup = version_check(text, ImageSlot::backup, db, max_digits);
  ap.boot_partition = current_boot_partition(text, db);
  ap.integrity_failed = image_integrity_failed(text, db);
  // This check can throw, for instance on a free-space field of "1.2.3M". The whole ApFindings is
  // then lost, and analyse_folder records the error for that job.
  ap.part2 = part2_mem_available_mb(text, db);
  return ap;
}

namespace {

/// The decision order's questions answered from native findings; an unknown flag is false, as
/// None is falsy.
struct NativeFindings {
  // Held by reference, so the ApFindings must outlive this object; in classify() it is needed only
  // for the one call.
  const ApFindings& ap;
  static bool yes(std::optional<bool> flag) { return flag.value_or(false); }
  bool integrity_failed() const { return yes(ap.integrity_failed); }
  // Unknown free space counts as not below the limit, and the comparison is strict: 19.9 is below
  // 20.0, 20.0 itself is not.
  bool free_mb_below(double limit) const {
    return ap.part2.megabytes && *ap.part2.megabytes < limit;
  }
  bool model_allowed() const { return yes(ap.model_allowed); }
  bool cnss() const { return ap.cnss; }
  bool primary_buggy() const { return yes(ap.primary.flag); }
  bool booted_from_part1() const { return yes(ap.boot_partition.flag); }
  bool low_flash() const { return yes(ap.part2.low); }
  bool backup_buggy() const { return yes(ap.backup.flag); }
};

}  // namespace

// With 15 MB free on part2 and integrity not failed, the result is devshell even for a model that
// is not allowed, because the space question comes before the model question.
RecoveryGroup classify(const ApFindings& ap) { return decide_recovery(NativeFindings{ap}); }

std::string flag_text(std::optional<bool> flag) {
  // Unlike NativeFindings::yes, this keeps an unknown flag apart from a false one.
  if (!flag) return "None";
  return *flag ? "True" : "False";
}

std::string two_decimals(double value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // to_chars may write the sign of a NaN, so its text is fixed here.
  if (std::isnan(value)) return "nan";
  // to_chars is correctly rounded, as the runtime's own formatting is.
  char buffer[400];
  // The result's error code needs no check: the longest finite double has 309 integer digits,
  // which with sign, point and two decimals fits easily in 400 characters.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

StatusRow status_row(const ApFindings& ap) {
  auto text_or_empty = [](const std::optional<std::string>& s) { return s ? *s : std::string(); };
  // Cells are matched to kStatusHeaders by position only, so a reordering here must be made there
  // too.
  return {
      ap.ap_name,
      ap.model_sig,
      text_or_empty(ap.primary.text),
      flag_text(ap.primary.flag),
      text_or_empty(ap.backup.text),
      flag_text(ap.backup.flag),
      text_or_empty(ap.boot_partition.text),
      flag_text(ap.integrity_failed),
      ap.part2.megabytes ? two_decimals(*ap.part2.megabytes) : std::string(kMissingText),
      flag_text(ap.part2.low),
  };
}

}  // namespace flashcheck

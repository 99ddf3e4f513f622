// flashcheck/report.h: the status and recovery summary report, as the texts written to it.
//
// Each block is a list of pieces, one write() of the report file each, so that a piece the file
// cannot take (an AP name that UTF-8 cannot encode) leaves exactly the pieces before it written.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "flashcheck/ap_status.h"

namespace flashcheck {

/// An AP placed in a recovery group.
struct GroupEntry {
  std::string name;
  std::string model;
  std::string ip;
};
using Groups = std::array<std::vector<GroupEntry>, kGroupCount>;

/// The format of the run's time stamp in the report's banner (datetime.strftime).
inline constexpr const char* kTimestampFormat = "%Y-%m-%d %H:%M:%S";

/// The ending of the file names of AP logs (compared lower-cased) and of reports.
inline constexpr std::string_view kLogSuffix = ".log";

/// The texts printed before the folder analysed and before the report's path.
inline constexpr const char* kDebugRunningOn = "DEBUG: analyze_logs running on:";
inline constexpr const char* kDebugReportPath = "DEBUG summary_filename:";

/// "Status_check_results_" + folder name + ".log".
std::string report_file_name(std::string_view folder_name);

/// Whether a file name, already lower-cased, names a report of this module (it begins with
/// "status_check_results_" and ends with ".log"): a report left in a run folder by an earlier
/// analysis is not an AP log.
bool is_report_file_name(std::string_view lowered_name);

/// The banner with `timestamp`, the status table and the recovery summary by group.
std::vector<std::string> first_block(const std::vector<StatusRow>& rows, const Groups& groups,
                                     std::string_view timestamp);

/// The count of susceptible APs and one quick recovery line per AP; no final line end.
std::vector<std::string> second_block(const Groups& groups);

}  // namespace flashcheck

// flashcheck/folder_analysis.h: the findings of every log of a run folder, read once each.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "flashcheck/ap_status.h"
#include "flashcheck/log_file.h"
#include "pyexact/text.h"

namespace flashcheck {

/// One log to analyse: where to open it, the path shown in an error, and its file name.
struct LogJob {
  NativePath path;
  std::string shown_path;
  std::string file_name;
};

struct FolderFindings {
  std::vector<ApFindings> aps;  // in job order, up to the first failing job
  std::exception_ptr error;     // the first failing job's error (in job order), or null
};

/// The ValueError message of a folder without a single AP log.
std::string no_logs_message(std::string_view folder);
/// The TypeError message of a listed log path that is not an exact str, as the first reader's
/// own argument check words it.
std::string not_text_path_message(std::string_view type_name);

/// Reads and analyses the jobs on up to `max_workers` threads (the calling one included); each
/// log is read once and only a few are held at a time. After the first failure in job order no
/// later job is started.
FolderFindings analyse_folder(const std::vector<LogJob>& jobs, const pyexact::text::UnicodeDb& db,
                              long max_digits, unsigned max_workers);

}  // namespace flashcheck

// flashcheck/folder_analysis.cpp: in-order results from parallel workers.
#include "flashcheck/folder_analysis.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

namespace flashcheck {
namespace {

struct Outcome {
  std::optional<ApFindings> ap;
  std::exception_ptr error;
};

/// Lowers `target` to `value` when that is smaller.
void lower_to(std::atomic<std::size_t>& target, std::size_t value) {
  std::size_t current = target.load();
  while (value < current && !target.compare_exchange_weak(current, value)) {
  }
}

}  // namespace

std::string no_logs_message(std::string_view folder) {
  return "no AP log files (*.log) to analyse in folder: " + std::string(folder);
}

std::string not_text_path_message(std::string_view type_name) {
  return "ap_hostname_from_run_header() argument 'path' must be str, not " + std::string(type_name);
}

FolderFindings analyse_folder(const std::vector<LogJob>& jobs, const pyexact::text::UnicodeDb& db,
                              long max_digits, unsigned max_workers) {
  const std::size_t n = jobs.size();
  std::vector<Outcome> outcomes(n);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first_error{n};
  // Jobs are taken in increasing order, so every job before the first failing one is finished
  // when the workers stop; a worker holds one log's text at a time.
  auto work = [&] {
    std::string buffer;
    for (;;) {
      std::size_t i = next.fetch_add(1);
      if (i >= n || i > first_error.load()) return;
      try {
        std::string_view text = read_log_text(jobs[i].path, jobs[i].shown_path, buffer);
        outcomes[i].ap = analyse_log(text, jobs[i].file_name, db, max_digits);
      } catch (...) {
        outcomes[i].error = std::current_exception();
        lower_to(first_error, i);
      }
    }
  };
  std::size_t workers = std::min<std::size_t>(std::max(1u, max_workers), n);
  std::vector<std::thread> helpers;
  for (std::size_t w = 1; w < workers; ++w) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers only make the call slower
    }
  }
  work();
  for (std::thread& t : helpers) t.join();

  FolderFindings result;
  const std::size_t stop = first_error.load();
  result.aps.reserve(stop);
  for (std::size_t i = 0; i < stop; ++i) result.aps.push_back(std::move(*outcomes[i].ap));
  if (stop < n) result.error = outcomes[stop].error;
  return result;
}

}  // namespace flashcheck

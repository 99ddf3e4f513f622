// engine/polling/poller.cpp: the AP poller's progress figure and log lines.
#include "engine/polling/poller.h"

namespace sweep {

std::int64_t progress_percent(std::int64_t handled, std::int64_t total) {
  if (total == 0) return 100;
  // Both counts are far below 2**53, so the doubles hold them exactly and the quotient rounds
  // as the runtime's true division does.
  double share = static_cast<double>(handled) / static_cast<double>(total);
  return static_cast<std::int64_t>(share * 100);
}

std::string mode_line(std::string_view mode, std::string_view commands) {
  std::string line = "[AP] Mode=";
  line.append(mode).append(" | Commands to run: ").append(commands);
  return line;
}

std::string count_line(std::string_view count, std::string_view workers) {
  std::string line = "ApFilteredCnt=";
  line.append(count).append(" -> MAX_WORKERS=").append(workers);
  return line;
}

std::string done_line(std::string_view success, std::string_view failed, std::string_view seconds) {
  std::string line = "[AP] Done. Success=";
  line.append(success).append(" Fail=").append(failed).append(" Time=").append(seconds);
  line.append("s");
  return line;
}

}  // namespace sweep

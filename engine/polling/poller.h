// engine/polling/poller.h: the figures that the AP poller reports: progress and its log lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sweep {

/// int(handled / total * 100): the division first, so 29 of 100 give 28; 100 when total is 0.
std::int64_t progress_percent(std::int64_t handled, std::int64_t total);

/// "[AP] Mode=<mode> | Commands to run: <commands>".
std::string mode_line(std::string_view mode, std::string_view commands);
/// "ApFilteredCnt=<count> -> MAX_WORKERS=<workers>".
std::string count_line(std::string_view count, std::string_view workers);
/// "[AP] Done. Success=<s> Fail=<f> Time=<seconds>s".
std::string done_line(std::string_view success, std::string_view failed, std::string_view seconds);

}  // namespace sweep

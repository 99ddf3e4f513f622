// engine/polling/poller.cpp: the AP poller's rules.
#include "engine/polling/poller.h"

#include <algorithm>
#include <cmath>

namespace sweep {
namespace {

/// "<scheme>://<address>/<path without leading slashes> flash:<file name>".
std::string copy_command(std::string_view scheme, const FileServer& server) {
  std::string_view path = server.path;
  // For "/images/ap.tar" the file name is "ap.tar" and the server path "images/ap.tar". A path
  // without a slash serves as both, and an empty or all-slash path leaves both empty.
  std::size_t slash = path.rfind('/');
  std::string_view file_name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t first = path.find_first_not_of('/');
  std::string_view server_path = first == std::string_view::npos ? "" : path.substr(first);
  std::string command = "copy ";
  command.append(scheme).append("://").append(server.address).append("/");
  command.append(server_path).append(" flash:").append(file_name);
  return command;
}

}  // namespace

int worker_divisor(std::int64_t ap_count) {
  // The tiers make the pool shrink at each boundary: 49 APs give 49 workers but 50 give 25, and
  // 499 give 125 but 500 give 50.
  if (ap_count < 50) return 0;
  if (ap_count < 100) return 2;
  if (ap_count < 500) return 4;
  return 10;
}

std::int64_t worker_count(std::int64_t ap_count) {
  int divisor = worker_divisor(ap_count);
  if (divisor == 0) return std::max<std::int64_t>(1, ap_count);
  // A true division then the ceiling, as math.ceil(n / d) computes it.
  double share = static_cast<double>(ap_count) / divisor;
  // 75 APs give 37.5, so 38 workers.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(share)));
}

std::optional<std::int64_t> exact_worker_count(std::int64_t count, int overflow) {
  // `count` is read only when `overflow` is 0, since it cannot hold the value otherwise; zero and
  // negative counts get one worker.
  if (overflow < 0 || (overflow == 0 && count <= 0)) return 1;
  if (overflow == 0 && count <= kLargestExactCount) return worker_count(count);
  return std::nullopt;
}

bool is_image_download_mode(std::optional<std::string_view> mode) {
  // An empty mode compares unequal to the text, and the match is case-sensitive.
  return mode == "AP Image Download";
}

std::vector<std::string> image_download_commands(const FileServer& server) {
  if (server.protocol == "SFTP") {
    return {"ip sftp username " + std::string(server.user),
            "ip sftp password " + std::string(server.password), copy_command("sftp", server)};
  }
  return {copy_command("tftp", server)};
}

bool is_success_status(std::string_view lowered_status) {
  std::string_view prefix = kSuccessPrefix;
  // substr stops at the end of a shorter status, so "succ" simply compares unequal, while
  // "successful" counts.
  return lowered_status.substr(0, prefix.size()) == prefix;
}

const char* result_counter(bool succeeded) { return succeeded ? kSuccessCounter : kFailedCounter; }

bool names_a_row(std::optional<std::int64_t> position, std::size_t count) {
  // Position -1 is refused here, whereas Python indexing would take the last row.
  return position && *position >= 0 && static_cast<std::uint64_t>(*position) < count;
}

}  // namespace sweep

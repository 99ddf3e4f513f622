// engine/polling/poller.h: the AP poller's rules: how many worker threads it runs, the commands
// of its image-download mode, and how it reads the polls' results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

/// The largest count that worker_count() takes: up to 2**53 the count converts to a double
/// exactly, so the true division matches the runtime's int / int.
inline constexpr std::int64_t kLargestExactCount = std::int64_t{1} << 53;

/// The worker count for `ap_count` APs (at least 1): all of them below 50, half below 100, a
/// quarter below 500, a tenth from 500 on, each rounded up. Precondition: ap_count is at most
/// kLargestExactCount.
std::int64_t worker_count(std::int64_t ap_count);

/// The divisor that worker_count() applies to `ap_count`, or 0 when the count is used as it is
/// (counts below 50, where the result is max(1, ap_count)).
int worker_divisor(std::int64_t ap_count);

/// How compute_max_workers gets its answer for a count given as an int: `count` when the answer
/// is exact here, or empty when the runtime has to divide (counts beyond kLargestExactCount).
/// `count` is the int's value and `overflow` the sign of a value beyond the 64-bit range.
std::optional<std::int64_t> exact_worker_count(std::int64_t count, int overflow);

/// What a count beyond kLargestExactCount is divided by: math.ceil(n / 10).
inline constexpr int kLargeCountDivisor = 10;

/// Each field (address, model, status) of a row's result until its poll reports.
inline constexpr std::string_view kUnreportedField = "";

/// The name that a row's update reports when the row has none (or no text one can be read).
inline constexpr std::string_view kUnnamedAp = "";

/// The poller's mode when the host names none.
inline constexpr const char* kDefaultMode = "AP Custom Cmd List";

/// Whether the poller's mode is "AP Image Download", which builds its commands from the
/// configuration when none are given. `mode` is empty when the mode is not text.
bool is_image_download_mode(std::optional<std::string_view> mode);

/// The file-server settings of the configuration's "FTP" section, as text.
struct FileServer {
  std::string_view protocol;  // "SFTP" (exactly) selects SFTP; anything else TFTP
  std::string_view address;
  std::string_view path;  // path of the image file on the server
  std::string_view user;
  std::string_view password;
};

/// The keys of the configuration's "FTP" section that make up a FileServer, in the order they are
/// read, each with its default for a missing key.
struct FileServerKey {
  const char* key;
  const char* fallback;
};
inline constexpr const char* kFileServerSection = "FTP";
inline constexpr const char* kFileServerUserKey = "ftp_user";  // also a transfer's login
inline constexpr const char* kFileServerPasswordKey = "ftp_pasw";
/// The file server's user and password when the configuration has none.
inline constexpr const char* kNoFileServerLogin = "";
inline constexpr FileServerKey kFileServerKeys[] = {{"ftp_proto", "TFTP"},
                                                    {"ftp_addr", ""},
                                                    {"ftp_path", ""},
                                                    {kFileServerUserKey, kNoFileServerLogin},
                                                    {kFileServerPasswordKey, kNoFileServerLogin}};

/// For SFTP: "ip sftp username <user>", "ip sftp password <password>" and the "copy sftp://"
/// command; for any other protocol the one "copy tftp://" command. Nothing is validated.
std::vector<std::string> image_download_commands(const FileServer& server);

/// Whether a poll's status counts as a success: its lower-cased text starts with "success".
inline constexpr const char* kSuccessPrefix = "success";
bool is_success_status(std::string_view lowered_status);

/// The engine's attributes that count the polls that succeeded and those that failed (a poll
/// that raised included); both start at 0.
inline constexpr const char* kSuccessCounter = "success";
inline constexpr const char* kFailedCounter = "failed";
/// The counter that a poll's result adds to.
const char* result_counter(bool succeeded);

/// Whether a result's position names a row of the `count` rows; `position` empty when it is
/// beyond the 64-bit range.
bool names_a_row(std::optional<std::int64_t> position, std::size_t count);

}  // namespace sweep

// engine/command_list/command_list.h: one entry of a command list as the controller runs and the
// AP polls run it: what the entry is (a wait, nothing to do, a command), how its command is run,
// and the pieces of the output file (run header, wait block, command header, transfer result,
// command output). The flash analysis reads the per-AP files and the controller file has their
// shape, so every byte counts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sweep::command_list {

/// The session a command list runs on is logged into with at most three attempts, each failure
/// followed by a pause of 3 seconds (the last one included).
inline constexpr int kLoginAttempts = 3;
inline constexpr int kLoginPauseSeconds = 3;

/// The session factory's timeouts in seconds, keyword and value, in the order they are passed.
struct SessionTimeout {
  const char* keyword;
  int seconds;
};
inline constexpr SessionTimeout kSessionTimeouts[] = {
    {"timeout", 60}, {"conn_timeout", 30}, {"banner_timeout", 30}, {"auth_timeout", 30}};

/// Whether a failed login is followed by another attempt, `attempts_made` having failed.
bool login_again(int attempts_made);

/// What a session's SSH channel shows of its state; a sign the session does not expose is empty.
struct ChannelSigns {
  std::optional<bool> closed;            // the channel is closed
  std::optional<bool> eof_received;      // the device sent its end of the stream
  std::optional<bool> transport_active;  // the SSH connection under the channel is up
};

/// Whether the signs say the device closed the session: the channel is closed, the device ended
/// its stream, or the connection under it is down. Signs that are missing count as open.
bool closed_by_device(const ChannelSigns& signs);

/// Where the two callers of an entry run differ.
struct CallerRules {
  /// Whether an entry without a command is skipped even when it is no special one (the AP polls
  /// do; the controller runs only skip the special ones).
  bool skip_plain_without_command;
  /// Whether the command sent must be text (TypeError otherwise) or is taken as its text form.
  bool command_must_be_text;
  /// Whether a file transfer ("sftp://", "scp://") runs interactively.
  bool interactive_transfers;
  /// The read timeouts of a command sent and waited for, in seconds: an image download's
  /// ("archive download-sw") and any other command's.
  int image_download_read_timeout;
  int read_timeout;
};

/// The controller's command runs: transfers are ordinary commands, every command waits 120 s.
inline constexpr CallerRules kControllerRules{false, false, false, 120, 120};
/// The per-AP polls: transfers run interactively, an image download waits an hour, others 180 s.
inline constexpr CallerRules kApPollRules{true, true, true, 3600, 180};

/// What the run of one classified entry does.
enum class EntryStep { wait, skip, command };

/// A wait for a special entry with a positive number of seconds; nothing for an entry without a
/// command (a wait of 0 s or one rejected as too long; any such entry where the caller says so);
/// a command otherwise.
EntryStep entry_step(const CallerRules& rules, bool special, bool positive_wait, bool has_command);

/// Whether the caller runs `command` interactively (a transfer where transfers are interactive).
bool runs_interactively(const CallerRules& rules, std::string_view command);

/// How a command entry is run: interactively where runs_interactively() says so; otherwise
/// typed and answered when `needs_confirm()` is true (asked only then); otherwise sent and
/// waited for.
enum class HowToRun { transfer, confirmed, send };
HowToRun how_to_run(const CallerRules& rules, std::string_view command,
                    const std::function<bool()>& needs_confirm);

/// The read timeout of `command` sent and waited for, in seconds.
int read_timeout(const CallerRules& rules, std::string_view command);

/// The line end typed after a command or a login answer on a device's channel, and written after
/// the controller's tag listing in its list file.
inline constexpr std::string_view kLineEnd = "\n";

/// A confirmed command is typed, answered with "y" after a pause and read back after another.
inline constexpr int kConfirmPauseSeconds = 3;
inline constexpr int kAnswerPauseSeconds = 2;
inline constexpr std::string_view kConfirmAnswer = "y\n";

/// int(handled / total * 100): the division first, so 29 of 100 give 28; 100 when total is 0.
std::int64_t progress_percent(std::int64_t handled, std::int64_t total);

/// The progress of a run through `total` items handled one after another; waits, skipped entries
/// and failed polls count as much as the others.
class Progress {
 public:
  explicit Progress(std::int64_t total) : total_(total) {}
  /// Counts one more item as handled; returns the percentage to report (progress_percent).
  std::int64_t step();

 private:
  std::int64_t total_;
  std::int64_t handled_ = 0;
};

/// The fields of a run header, each as its text form. The controller's header carries only the
/// first five; an AP's also its address and serial number.
struct RunHeader {
  std::string_view timestamp;  // datetime.isoformat() of the local time
  std::string_view device;
  std::string_view hostname;
  std::string_view model;
  std::string_view version;
  std::optional<std::string_view> ip = std::nullopt;
  std::optional<std::string_view> serial = std::nullopt;
};

/// "<run timestamp='T' device='D' hostname='H' model='M' version='V'[ Ip='I' SN='S']>\n".
std::string run_header(const RunHeader& header);
/// The controller's session: the configuration section and keys of its address and login, its
/// device type (besides it only the host, the login and the session timeouts are passed), paging
/// off after the login, and the command whose output names it (read within 60 seconds).
namespace controller {
inline constexpr const char* kSection = "WLC";
inline constexpr const char* kAddressKey = "wlc_ip";
inline constexpr const char* kUserKey = "wlc_user";
inline constexpr const char* kPasswordKey = "wlc_pasw";
inline constexpr const char* kMissingSetting = "";  // an address or login not configured
inline constexpr const char* kDeviceType = "cisco_ios";
inline constexpr const char* kPagingOff = "term len 0";
inline constexpr const char* kUptimeCommand = "show version | i uptime is";
inline constexpr int kUptimeReadTimeout = 60;
}  // namespace controller

/// The run header of a controller's command run, the hostname as the controller gave it:
/// "<run timestamp='T' device='eWLC' hostname='H' model='eWLC-9800' version='None'>\n".
std::string controller_run_header(std::string_view timestamp, std::string_view hostname);
/// The output file name of a controller: its safe hostname stem followed by "_outputs.txt".
std::string controller_output_file_name(std::string_view hostname_stem);
/// "\n<cmd string='sleep_N'>\n\t[SLEEP] N seconds delay\n".
std::string wait_block(std::string_view seconds);
/// "\n<cmd string='C'>\n\tC\n", with C the command as logs show it.
std::string command_header(std::string_view shown_command);
/// "\n[IMAGE DOWNLOAD] Result: R\n".
std::string transfer_result_piece(std::string_view result);
/// The command output followed by a line feed.
std::string output_piece(std::string_view output);

}  // namespace sweep::command_list
